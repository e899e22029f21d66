/*
 * Turns the bytes of a DIALOG resource into a DialogTemplate, or into nothing as soon as one read
 * fails. A single TemplateReader walks the bytes from front to back, so the order of the reads is
 * the layout itself: header, menu, class, title, the optional font, then the controls. The header
 * settles once whether the template is plain or extended, and readItem is given that answer
 * because the two forms order their fields differently.
 */
#include "host/ui/dialog_template.h"

#include "host/ui/template_reader.h"

namespace host {

namespace {

constexpr uint16_t kExtendedSignature = 0xFFFF;
constexpr uint16_t kOrdinalMark = 0xFFFF;
constexpr uint32_t kSetFont = 0x40;   // DS_SETFONT (DS_SHELLFONT includes it)

// A name: nothing (0), an ordinal (0xFFFF then the number) or a text.
bool readName(TemplateReader& r, TemplateName& out)
{
    out = TemplateName();
    uint16_t first = 0;
    const size_t start = r.position();
    if (!r.u16(first))
        return false;
    if (first == 0)
        return true;
    out.present = true;
    if (first == kOrdinalMark) {
        uint16_t ordinal = 0;
        if (!r.u16(ordinal))
            return false;
        out.ordinal = ordinal;
        return true;
    }
    // The word just read is already the text's first character, so the reader goes back before
    // taking the whole text.
    r.seek(start);
    return r.text(out.text);
}

bool readItem(TemplateReader& r, bool extended, DialogItemTemplate& item)
{
    // Creation data can have any length, so the padding before an item varies; without this step
    // the following fields would be read shifted.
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
    // The size must be read before the bytes it counts; && keeps that order and stops at the first
    // failure.
    uint16_t dataSize = 0;
    return readName(r, item.windowClass) && readName(r, item.title) && r.u16(dataSize) &&
           r.bytes(dataSize, item.creationData);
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
        // In a plain template these two words are the halves of the style, low half first: 0x00C0
        // then 0x80C8 gives 0x80C800C0.
        t.style = uint32_t(first) | (uint32_t(second) << 16);
        if (!r.u32(t.exStyle))
            return std::nullopt;
    }
    uint16_t count = 0;
    if (!r.u16(count) || !r.i16(t.x) || !r.i16(t.y) || !r.i16(t.cx) || !r.i16(t.cy))
        return std::nullopt;
    if (!readName(r, t.menu) || !readName(r, t.windowClass) || !r.text(t.title))
        return std::nullopt;
    // Without this bit the title is followed directly by the items, so reading font fields would
    // eat into the first one.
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
