/*
 * Lays out a dialog in memory as the binary template Windows reads, in the plain or the extended
 * form. The header comes first, then menu, class, title and an optional font, then the controls,
 * each starting on a 4-byte boundary. Fields have no names or offsets in the result, so the order
 * of the write calls is the format.
 */
#include "tools/lib/dialog_template_writer.h"

#include "tools/lib/byte_fields.h"

#include <algorithm>

namespace tools {

namespace {

// An extended template starts with 1 and then this value, where a plain one has its style.
// kOrdinalMark has the same value but stands before a number in a name field.
constexpr uint16_t kExtendedSignature = 0xFFFF;
constexpr uint16_t kOrdinalMark = 0xFFFF;
// The number of controls is a 16-bit field; controls beyond it are left out.
constexpr size_t kMaxControls = 0xFFFF;

class TemplateBytes {
public:
    void u8(uint8_t v) { bytes_.push_back(v); }
    void u16(uint32_t v) { appendLE16(bytes_, v); }
    void u32(uint32_t v) { appendLE32(bytes_, v); }
    // Ends with a zero unit, so an empty text is a single zero word. For the menu and class of a
    // dialog this means no menu and the standard dialog class.
    void text(const std::string& s)
    {
        for (char16_t unit : utf16FromUtf8(s))
            u16(unit);
        u16(0);
    }
    // A set ordinal wins over the text, even when it is 0.
    void nameOrOrdinal(const DialogNameOrOrdinal& field)
    {
        if (field.ordinal) {
            u16(kOrdinalMark);
            u16(*field.ordinal);
        } else {
            text(field.text);
        }
    }
    void alignTo4()
    {
        while (bytes_.size() % 4)
            u8(0);
    }
    void data(const std::vector<uint8_t>& d) { bytes_.insert(bytes_.end(), d.begin(), d.end()); }

    std::vector<uint8_t> take() { return std::move(bytes_); }

private:
    std::vector<uint8_t> bytes_;
};

void writeControl(TemplateBytes& out, const DialogControl& c, bool extended)
{
    out.alignTo4();
    // The extended form puts exStyle before style, the plain form after it.
    if (extended) {
        out.u32(c.helpId);
        out.u32(c.exStyle);
        out.u32(c.style);
    } else {
        out.u32(c.style);
        out.u32(c.exStyle);
    }
    out.u16(uint16_t(c.x));
    out.u16(uint16_t(c.y));
    out.u16(uint16_t(c.cx));
    out.u16(uint16_t(c.cy));
    if (extended)
        out.u32(c.id);
    else
        out.u16(c.id & 0xFFFF);
    out.nameOrOrdinal(c.windowClass);
    out.nameOrOrdinal(c.title);
    // Count and data are cut at the same length, so a reader finds the next control where it
    // expects it.
    const size_t count = std::min<size_t>(c.creationData.size(), 0xFFFF);
    out.u16(uint32_t(count));
    out.data(std::vector<uint8_t>(c.creationData.begin(), c.creationData.begin() + std::ptrdiff_t(count)));
}

} // namespace

std::vector<uint8_t> writeDialogTemplate(const DialogResource& dialog)
{
    // The font bit follows the presence of a font, whatever the styles say: with a wrong bit a
    // reader would take font fields for controls or the reverse.
    const uint32_t style = dialog.font ? (dialog.style | kDialogSetFont) : (dialog.style & ~kDialogSetFont);
    const size_t count = std::min(dialog.controls.size(), kMaxControls);
    TemplateBytes out;
    if (dialog.extended) {
        out.u16(1);
        out.u16(kExtendedSignature);
        out.u32(dialog.helpId);
        out.u32(dialog.exStyle);
        out.u32(style);
    } else {
        out.u32(style);
        out.u32(dialog.exStyle);
    }
    out.u16(uint32_t(count));
    out.u16(uint16_t(dialog.x));
    out.u16(uint16_t(dialog.y));
    out.u16(uint16_t(dialog.cx));
    out.u16(uint16_t(dialog.cy));
    out.nameOrOrdinal(dialog.menu);
    out.nameOrOrdinal(dialog.windowClass);
    out.text(dialog.title);
    if (dialog.font) {
        out.u16(uint16_t(dialog.font->pointSize));
        if (dialog.extended) {
            out.u16(dialog.font->weight);
            out.u8(dialog.font->italic ? 1 : 0);
            out.u8(dialog.font->charset);
        }
        out.text(dialog.font->face);
    }
    for (size_t i = 0; i < count; ++i)
        writeControl(out, dialog.controls[i], dialog.extended);
    return out.take();
}

// Decodes one character at a time: C3 A9 gives (3 << 6) | 0x29, which is 0xE9.
std::u16string utf16FromUtf8(const std::string& text)
{
    std::u16string out;
    size_t i = 0;
    while (i < text.size()) {
        const uint8_t lead = uint8_t(text[i]);
        int length = 0;
        uint32_t code = 0;
        if (lead < 0x80) {
            length = 1;
            code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            code = lead & 0x07;
        }
        // Length is still 0 for a byte that cannot start a character; a sequence cut off by the
        // end of the text fails here too.
        bool valid = length > 0 && i + size_t(length) <= text.size();
        for (int k = 1; valid && k < length; ++k) {
            const uint8_t next = uint8_t(text[i + size_t(k)]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        // Keeps the bad byte as a unit of its own and resumes at the next byte, so no input is
        // dropped.
        if (!valid || code > 0x10FFFF) {
            out.push_back(char16_t(lead));
            ++i;
            continue;
        }
        // Beyond 16 bits a surrogate pair is needed: 0x1F600 becomes 0xF600, then D83D and DE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            out.push_back(char16_t(0xD800 + (code >> 10)));
            out.push_back(char16_t(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(char16_t(code));
        }
        i += size_t(length);
    }
    return out;
}

} // namespace tools
