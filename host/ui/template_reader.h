#pragma once
// A cursor over the bytes of a resource template (dialogs, menus): little-
// endian fields and zero-terminated UTF-16 texts; every read fails past the
// end and leaves the cursor where it was.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/bytes.h"

namespace host {

class TemplateReader {
public:
    TemplateReader(const uint8_t* data, size_t size) : bytes_{data, size} {}

    bool u8(uint8_t& out);
    bool u16(uint16_t& out);
    bool i16(int16_t& out);
    bool u32(uint32_t& out);
    bool skip(size_t count);
    bool bytes(size_t count, std::vector<uint8_t>& out);
    // A text in code page 1252; a surrogate pair is one character, and a
    // character the code page lacks reads '?'.
    bool text(std::string& out);
    // To the next multiple of 4 from the template's start.
    bool alignTo4();
    size_t position() const { return at_; }
    void seek(size_t at) { at_ = at; }

private:
    formats::ByteView bytes_;
    size_t at_ = 0;
};

} // namespace host
