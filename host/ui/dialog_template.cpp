#include "host/ui/dialog_template.h"

#include "formats/bytes.h"
#include "host/ui/keyboard.h"

namespace host {

namespace {

constexpr uint16_t kExtendedSignature = 0xFFFF;
constexpr uint16_t kOrdinalMark = 0xFFFF;
constexpr uint32_t kSetFont = 0x40;   // DS_SETFONT (DS_SHELLFONT includes it)

// A cursor over the template's bytes; every read fails past the end.
class TemplateReader {
public:
    TemplateReader(const uint8_t* data, size_t size) : bytes_{data, size} {}

    bool u8(uint8_t& out)
    {
        if (at_ >= bytes_.size)
            return false;
        out = bytes_.data[at_++];
        return true;
    }
    bool u16(uint16_t& out)
    {
        const auto v = formats::readU16(bytes_, at_);
        if (!v)
            return false;
        out = *v;
        at_ += 2;
        return true;
    }
    bool i16(int16_t& out)
    {
        uint16_t v = 0;
        if (!u16(v))
            return false;
        out = int16_t(v);
        return true;
    }
    bool u32(uint32_t& out)
    {
        const auto v = formats::readU32(bytes_, at_);
        if (!v)
            return false;
        out = *v;
        at_ += 4;
        return true;
    }

    // A zero-terminated UTF-16 text, in code page 1252.
    bool text(std::string& out)
    {
        out.clear();
        for (;;) {
            uint16_t unit = 0;
            if (!u16(unit))
                return false;
            if (unit == 0)
                return true;
            uint32_t code = unit;
            if (unit >= 0xD800 && unit < 0xDC00) {
                uint16_t low = 0;
                const size_t before = at_;
                if (u16(low) && low >= 0xDC00 && low < 0xE000)
                    code = 0x10000 + ((uint32_t(unit) - 0xD800) << 10) + (low - 0xDC00);
                else
                    at_ = before;
            }
            const uint8_t c = characterFromCodePoint(code);
            out += c ? char(c) : '?';
        }
    }

    bool name(TemplateName& out)
    {
        out = TemplateName();
        uint16_t first = 0;
        const size_t start = at_;
        if (!u16(first))
            return false;
        if (first == 0)
            return true;
        out.present = true;
        if (first == kOrdinalMark) {
            uint16_t ordinal = 0;
            if (!u16(ordinal))
                return false;
            out.ordinal = ordinal;
            return true;
        }
        at_ = start;
        return text(out.text);
    }

    bool bytes(size_t count, std::vector<uint8_t>& out)
    {
        const auto part = bytes_.sub(at_, count);
        if (!part)
            return false;
        out.assign(part->data, part->data + part->size);
        at_ += count;
        return true;
    }

    // Controls start on a 4-byte boundary from the template's start.
    bool alignTo4()
    {
        const size_t aligned = (at_ + 3) & ~size_t(3);
        if (aligned > bytes_.size)
            return false;
        at_ = aligned;
        return true;
    }

private:
    formats::ByteView bytes_;
    size_t at_ = 0;
};

bool readItem(TemplateReader& r, bool extended, DialogItemTemplate& item)
{
    if (!r.alignTo4())
        return false;
    if (extended) {
        if (!r.u32(item.helpId) || !r.u32(item.exStyle) || !r.u32(item.style))
            return false;
    } else if (!r.u32(item.style) || !r.u32(item.exStyle)) {
        return false;
    }
    if (!r.i16(item.x) || !r.i16(item.y) || !r.i16(item.cx) || !r.i16(item.cy))
        return false;
    if (extended) {
        if (!r.u32(item.id))
            return false;
    } else {
        uint16_t id = 0;
        if (!r.u16(id))
            return false;
        item.id = id;
    }
    uint16_t dataSize = 0;
    return r.name(item.windowClass) && r.name(item.title) && r.u16(dataSize) && r.bytes(dataSize, item.creationData);
}

} // namespace

std::optional<DialogTemplate> parseDialogTemplate(const uint8_t* data, size_t size)
{
    if (!data)
        return std::nullopt;
    TemplateReader r(data, size);
    DialogTemplate t;
    uint16_t first = 0;
    uint16_t second = 0;
    if (!r.u16(first) || !r.u16(second))
        return std::nullopt;
    t.extended = second == kExtendedSignature;
    if (t.extended) {
        // The version word must be 1; anything else is not a template.
        if (first != 1 || !r.u32(t.helpId) || !r.u32(t.exStyle) || !r.u32(t.style))
            return std::nullopt;
    } else {
        t.style = uint32_t(first) | (uint32_t(second) << 16);
        if (!r.u32(t.exStyle))
            return std::nullopt;
    }
    uint16_t count = 0;
    if (!r.u16(count) || !r.i16(t.x) || !r.i16(t.y) || !r.i16(t.cx) || !r.i16(t.cy))
        return std::nullopt;
    if (!r.name(t.menu) || !r.name(t.windowClass) || !r.text(t.title))
        return std::nullopt;
    if (t.style & kSetFont) {
        t.hasFont = true;
        if (!r.i16(t.pointSize))
            return std::nullopt;
        if (t.extended) {
            uint8_t italic = 0;
            if (!r.u16(t.weight) || !r.u8(italic) || !r.u8(t.charset))
                return std::nullopt;
            t.italic = italic != 0;
        }
        if (!r.text(t.faceName))
            return std::nullopt;
    }
    // Grown one item at a time: a count the bytes cannot hold costs nothing.
    for (uint16_t i = 0; i < count; ++i) {
        DialogItemTemplate item;
        if (!readItem(r, t.extended, item))
            return std::nullopt;
        t.items.push_back(std::move(item));
    }
    return t;
}

} // namespace host
