// Bitmap resources: "BM" files and bare information headers, checked against
// the bytes they come in, with the system's static colours put into
// 256-colour pictures and a mask of the transparent colour.
#include "ombitmap.h"

#include <climits>
#include <cstring>

#include "host/drawing/color.h"
#include "omapp.h"
#include "omdebug.h"
#include "omistream.h"
#include "omistreamres.h"

namespace {

// Turns untrusted-length bitmap bytes into a pixel buffer that can be drawn, plus a one-bit mask
// marking its transparent pixels. Both constructors go through load, which hands the delivered
// bytes to loadPicture and empties the object if that fails. loadPicture checks sizes and format
// before it copies anything, patches the copy's header and colours, and then builds the pixel
// buffer from it. makeMask is a separate, later step that relies on the size, depth and
// transparent colour loadPicture stored.
constexpr int32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr int32_t kTransparentIndex = 252;

// Built byte by byte, so p needs no alignment and the host's byte order doesn't matter: 28 00 00
// 00 reads as 40. The caller must make sure four bytes are there.
uint32_t readLE32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

uint16_t readLE16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}

void writeLE32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

} // namespace

OMBitmap::OMBitmap(int32_t id, OMResourceModule* module)
{
    if (!OMApp::isInitialized()) {
        OMDebugError("OMBitmap made before the library is initialised");
        return;
    }
    OMIStreamRes stream(id, "BITMAP", module, -1);
    load(&stream);
}

OMBitmap::OMBitmap(OMIStream* stream)
{
    if (!OMApp::isInitialized()) {
        OMDebugError("OMBitmap made before the library is initialised");
        return;
    }
    load(stream);
}

void OMBitmap::load(OMIStream* stream)
{
    // An absent or incomplete stream returns before the members are touched.
    if (!stream || !stream->isWhole())
        return;
    stream->seek(0);
    const int32_t delivered = stream->deliver();
    const uint8_t* data = stream->getData();
    // One failure path covers an empty delivery and a rejected picture, so the size and depth go
    // back to 0 together with the pixels.
    if (delivered <= 0 || !data || !loadPicture(data, delivered)) {
        picture_.clear();
        pixels_.reset();
        height_ = width_ = bitsPerPixel_ = 0;
    }
}

bool OMBitmap::loadPicture(const uint8_t* data, int32_t size)
{
    // A bitmap file's header is skipped; a resource starts with the
    // information header.
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') {
        // May leave a negative size for a tiny file; the signed comparison with 40 below rejects
        // it before any header field is read.
        data += kFileHeaderSize;
        size -= kFileHeaderSize;
    } else if (size < 4 || readLE32(data) != kInfoHeaderSize) {
        return false;
    }
    if (size < int32_t(kInfoHeaderSize))
        return false;

    const uint32_t headerSize = readLE32(data);
    const int32_t width = int32_t(readLE32(data + 4));
    const int32_t height = int32_t(readLE32(data + 8));
    const int bitsPerPixel = readLE16(data + 14);
    const uint32_t compression = readLE32(data + 16);
    uint32_t colorsUsed = readLE32(data + 32);
    if (headerSize < kInfoHeaderSize || headerSize > uint32_t(size))
        return false;
    // INT32_MIN is refused because its magnitude does not fit the int32_t height_. Other negative
    // heights are valid and mean rows stored top-down. Compression 0 is plain, unpacked pixels.
    if (width < 1 || height == 0 || height == INT32_MIN || compression != 0)
        return false;
    if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 16 && bitsPerPixel != 24 &&
        bitsPerPixel != 32)
        return false;
    if (bitsPerPixel == 8 && colorsUsed == 0)
        colorsUsed = 256;

    // The colour table and the rows, stepped by the computed pitch (the
    // stored image size is often 0), must lie within the data.
    const uint64_t tableEntries = colorsUsed ? colorsUsed : (bitsPerPixel <= 8 ? 1u << bitsPerPixel : 0);
    // Worked in 64 bits so that a huge colour count can't wrap. A 4-bit picture with a stored
    // count of 0 has 16 entries, so its rows start at 40 + 64 = 104.
    const uint64_t bitsOffset = uint64_t(headerSize) + tableEntries * 4;
    // Rows are padded to 32 bits: 5 pixels at 24 bits are 120 bits, giving (120 + 31) / 32 = 4
    // words, or 16 bytes.
    const uint64_t pitch = ((uint64_t(width) * uint64_t(bitsPerPixel) + 31) / 32) * 4;
    const uint64_t rows = uint64_t(height < 0 ? -int64_t(height) : height);
    // The order matters: the first test keeps the final subtraction from wrapping, and the second
    // bounds the pitch so that pitch * rows fits in 64 bits.
    if (bitsOffset > uint64_t(size) || pitch > uint64_t(size) || pitch * rows > uint64_t(size) - bitsOffset)
        return false;

    picture_.assign(data, data + size);
    // The stored count must agree with the one used for the bounds check, so an 8-bit picture's 0
    // becomes 256 in the copy too. This and the colour patch come before the pixel buffer is made
    // from these bytes.
    writeLE32(picture_.data() + 32, colorsUsed);
    if (bitsPerPixel == 8 && colorsUsed == 256) {
        // The first and last ten entries become the system's static colours.
        host::PaletteEntry system[256];
        host::getSystemPaletteEntries(0, 256, system);
        uint8_t* table = picture_.data() + headerSize;
        for (int i = 0; i < 256; ++i) {
            if (i >= 10 && i < 246)
                continue;
            // Table entries are stored blue, green, red, unlike the palette entry's fields. All
            // 1024 bytes are known to lie inside the data from the check above.
            table[4 * i] = system[i].blue;
            table[4 * i + 1] = system[i].green;
            table[4 * i + 2] = system[i].red;
            table[4 * i + 3] = 0;
        }
    }
    width_ = width;
    height_ = int32_t(rows);
    bitsPerPixel_ = bitsPerPixel;
    transparentColor_ = bitsPerPixel == 8 ? OMColor(kTransparentIndex) : OMColor(0, 0, 0xFF00);
    pixels_ = host::PixelBuffer::fromPackedDib(picture_.data(), picture_.size());
    return true;
}

// Sets a mask bit to 1 (white) where the pixel equals the transparent colour and 0 (black)
// elsewhere. Without pixels, or if the mask buffer can't be made, the existing mask_ stays.
void OMBitmap::makeMask()
{
    if (!pixels_)
        return;
    const host::PixelBuffer& source = *pixels_;
    host::PixelBuffer mask(width_, height_, 1, source.isTopDown());
    if (mask.isEmpty())
        return;
    const host::RgbQuad colors[2] = {host::RgbQuad{0, 0, 0, 0}, host::RgbQuad{255, 255, 255, 0}};
    mask.setColorTable(0, 2, colors);

    // The key in the picture's own pixel format, and the bits compared.
    uint32_t key = 0;
    // Bits outside this set are ignored: the top bit of a 16-bit pixel and the fourth byte of a
    // 32-bit one. The default blue, 0xFF00, gives key 0x1F at 16 bits and 0xFF at 24 or 32.
    uint32_t compared = 0;
    const OMColor& t = transparentColor_;
    switch (bitsPerPixel_) {
    case 8:
        key = uint32_t(t.getIndex()) & 0xFF;
        compared = 0xFF;
        break;
    case 16:
        key = (uint32_t(t.getRed() >> 11) << 10) | (uint32_t(t.getGreen() >> 11) << 5) | uint32_t(t.getBlue() >> 11);
        compared = 0x7FFF;
        break;
    case 24:
    case 32:
        key = (uint32_t(t.getRed() >> 8) << 16) | (uint32_t(t.getGreen() >> 8) << 8) | uint32_t(t.getBlue() >> 8);
        compared = 0xFFFFFF;
        break;
    default:
        // Other depths have no transparent colour: an all-clear mask.
        mask_ = std::move(mask);
        return;
    }
    const size_t count = size_t(width_);
    std::vector<uint32_t> row(count);
    std::vector<uint32_t> bits(count);
    for (int32_t y = 0; y < height_; ++y) {
        host::readPixels(source, 0, y, width_, row.data());
        for (int32_t x = 0; x < width_; ++x)
            bits[size_t(x)] = (row[size_t(x)] & compared) == key ? 1u : 0u;
        host::writePixels(mask, 0, y, width_, bits.data());
    }
    mask_ = std::move(mask);
}
