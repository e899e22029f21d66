/*
 * Moves a cursor through a bounded byte view; the number readers advance only after their value
 * was read, and i16 and text are built on u16.
 */
#include "host/ui/template_reader.h"

#include "host/ui/keyboard.h"

namespace host {

bool TemplateReader::u8(uint8_t& out)
{
    if (at_ >= bytes_.size)
        return false;
    out = bytes_.data[at_++];
    return true;
}

bool TemplateReader::u16(uint16_t& out)
{
    const auto v = formats::readU16(bytes_, at_);
    if (!v)
        return false;
    out = *v;
    at_ += 2;
    return true;
}

bool TemplateReader::i16(int16_t& out)
{
    uint16_t v = 0;
    if (!u16(v))
        return false;
    out = int16_t(v);
    return true;
}

bool TemplateReader::u32(uint32_t& out)
{
    const auto v = formats::readU32(bytes_, at_);
    if (!v)
        return false;
    out = *v;
    at_ += 4;
    return true;
}

bool TemplateReader::skip(size_t count)
{
    // Compared by subtraction, since at_ + count could overflow; this needs a cursor that is not
    // past the end.
    if (count > bytes_.size - at_)
        return false;
    at_ += count;
    return true;
}

bool TemplateReader::bytes(size_t count, std::vector<uint8_t>& out)
{
    const auto part = bytes_.sub(at_, count);
    if (!part)
        return false;
    out.assign(part->data, part->data + part->size);
    at_ += count;
    return true;
}

bool TemplateReader::text(std::string& out)
{
    const size_t start = at_;
    out.clear();
    for (;;) {
        uint16_t unit = 0;
        if (!u16(unit)) {
            // Only the cursor goes back: out keeps the characters decoded so far.
            at_ = start;
            return false;
        }
        if (unit == 0)
            return true;
        uint32_t code = unit;
        const auto low = formats::readU16(bytes_, at_);
        if (unit >= 0xD800 && unit < 0xDC00 && low && *low >= 0xDC00 && *low < 0xE000) {
            // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            code = 0x10000 + ((uint32_t(unit) - 0xD800) << 10) + (*low - 0xDC00);
            at_ += 2;
        }
        const uint8_t c = characterFromCodePoint(code);
        out += c ? char(c) : '?';
    }
}

bool TemplateReader::alignTo4()
{
    // Rounds up: 5 becomes 8, and 8 stays 8.
    const size_t aligned = (at_ + 3) & ~size_t(3);
    if (aligned > bytes_.size)
        return false;
    at_ = aligned;
    return true;
}

} // namespace host
