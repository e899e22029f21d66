#pragma once
// Bitmap resources: a device-independent picture from a "BITMAP" resource
// (or a bitmap file), drawn by the canvas opaque or with one colour
// transparent through a 1-bit mask.
#include <cstdint>
#include <optional>
#include <vector>

#include "host/drawing/pixels.h"
#include "omcanvs.h"
#include "omcolor.h"

class OMIStream;
class OMResourceModule;

class OMBitmap : public OMCanvasBitmap {
public:
    // "BITMAP" resource id of the module (the program when module is null).
    // A resource that cannot be read gives a bitmap without a picture.
    OMBitmap(int32_t id, OMResourceModule* module);
    // The same from a whole-mode stream (the caller keeps the stream).
    explicit OMBitmap(OMIStream* stream);
    ~OMBitmap() override = default;
    OMBitmap(const OMBitmap&) = delete;
    OMBitmap& operator=(const OMBitmap&) = delete;

    // The picture's size in pixels (the rows, for a top-down picture too).
    int32_t getHeight() const { return height_; }
    int32_t getWidth() const { return width_; }
    int32_t getBitsPerPixel() const { return bitsPerPixel_; }
    // Palette index 252 on 8 bits; pure blue (index -1) on other depths.
    const OMColor& getTransparentColor() const { return transparentColor_; }
    // The information header, colour table and pixel bits as the resource
    // holds them (empty without a picture).
    const std::vector<uint8_t>& getPicture() const { return picture_; }

    const host::PixelBuffer* getPixels() const override { return pixels_ ? &*pixels_ : nullptr; }
    const host::PixelBuffer* getMaskPixels() const override { return mask_ ? &*mask_ : nullptr; }
    // Marks with a set bit every pixel that equals the transparent colour.
    void makeMask() override;

private:
    void load(OMIStream* stream);
    bool loadPicture(const uint8_t* data, int32_t size);

    int32_t height_ = 0;
    int32_t width_ = 0;
    OMColor transparentColor_;
    int32_t bitsPerPixel_ = 0;
    std::vector<uint8_t> picture_;
    // A view of picture_'s pixels.
    std::optional<host::PixelBuffer> pixels_;
    std::optional<host::PixelBuffer> mask_;
};
