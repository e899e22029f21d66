#pragma once
// Colours and shared palettes. An OMColor holds three 16-bit components (an
// 8-bit component c is held as c << 8) and a palette index (-1: none, the
// components give the colour; 0 to 255: an entry of the current palette;
// -2: a marker canvases treat specially). An OMPalette is a reference-counted
// table of 256 colours with a 16-bit id, kept in a program-wide cache ordered
// by last use: the palette made, found or referenced last is at the tail.
#include <cstddef>
#include <cstdint>

#include "omdebug.h"

class OMColor {
public:
    OMColor() : red_(0), green_(0), blue_(0), index_(-1) {}
    OMColor(uint16_t red, uint16_t green, uint16_t blue) : red_(red), green_(green), blue_(blue), index_(-1) {}
    // A palette entry by number (or -2); other values are a programming
    // error, reported and stored as given.
    explicit OMColor(int32_t index) : red_(0), green_(0), blue_(0), index_(index)
    {
        if (!isValidIndex(index))
            OMDebugError("OMColor::OMColor - invalid index!");
    }

    void set(int32_t index)
    {
        if (!isValidIndex(index))
            OMDebugError("OMColor::set - invalid index!");
        red_ = green_ = blue_ = 0;
        index_ = index;
    }

    uint16_t getRed() const { return red_; }
    uint16_t getGreen() const { return green_; }
    uint16_t getBlue() const { return blue_; }
    int32_t getIndex() const { return index_; }

private:
    static bool isValidIndex(int32_t index) { return index == -2 || (index >= 0 && index <= 255); }

    uint16_t red_;
    uint16_t green_;
    uint16_t blue_;
    int32_t index_;
};

class OMPalette {
public:
    // The size of palette data: 256 records of three signed 16-bit
    // little-endian values, red, green and blue.
    static constexpr size_t kDataSize = 256 * 6;

    // From palette data (a "QVGB" resource): each value shifted left by 8
    // into the component. Records past the end of the data stay black.
    // Starts with one reference.
    OMPalette(uint16_t id, const uint8_t* data, size_t size);
    // A copy of 256 colours, id 0. Starts with one reference.
    explicit OMPalette(const OMColor* colors);
    OMPalette(const OMPalette&) = delete;
    OMPalette& operator=(const OMPalette&) = delete;

    // Moves the palette to the tail of the cache and adds a reference.
    int32_t addRef();
    // Drops a reference; the last one takes the palette out of the cache and
    // deletes it. Nothing happens at a count of 0.
    void release();

    // The palette of this id nearest the head of the cache, with a reference
    // added for the caller; null when none has it.
    static OMPalette* find(uint16_t id);
    // The palette made, found or referenced last; null when none lives.
    static OMPalette* latest();

    const OMColor* getColors() const { return colors_; }
    OMColor* getColors() { return colors_; }
    int32_t getRefCount() const { return refCount_; }
    uint16_t getId() const { return id_; }

private:
    ~OMPalette();

    OMColor* colors_;
    int32_t refCount_;
    uint16_t id_;
};
