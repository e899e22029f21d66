#pragma once
// Writes DIALOG resources: the dialog templates the system's dialog box
// calls read, plain (DLGTEMPLATE) or extended (DLGTEMPLATEEX), with or
// without a font, each control with a class atom or a class name, a title
// text or ordinal, an id and styles.
//
// Layout written (little-endian, strings as zero-terminated UTF-16):
//   plain:    style, extended style (32 bits each), control count, x, y, cx,
//             cy (16 bits each), menu, class, title; with DS_SETFONT the
//             point size and the face name.
//   extended: version 1, 0xFFFF, help id, extended style, style, control
//             count, x, y, cx, cy, menu, class, title; with DS_SETFONT the
//             point size, weight (16 bits), italic and character set (8 bits
//             each) and the face name.
// Each control starts on a 4-byte boundary:
//   plain:    style, extended style, x, y, cx, cy, id (16 bits), class,
//             title, the creation data's byte count (16 bits), the data.
//   extended: help id, extended style, style, x, y, cx, cy, id (32 bits),
//             class, title, byte count, data.
// A menu, class or control title is absent (0), an ordinal (0xFFFF and the
// number) or a string. Texts are given in UTF-8.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tools {

// Styles the writer itself looks at.
inline constexpr uint32_t kDialogSetFont = 0x40;     // DS_SETFONT
inline constexpr uint32_t kDialogShellFont = 0x48;   // DS_SHELLFONT

// Class atoms of the predefined control classes.
inline constexpr uint16_t kClassButton = 0x80;
inline constexpr uint16_t kClassEdit = 0x81;
inline constexpr uint16_t kClassStatic = 0x82;
inline constexpr uint16_t kClassListBox = 0x83;
inline constexpr uint16_t kClassScrollBar = 0x84;
inline constexpr uint16_t kClassComboBox = 0x85;

// A menu, class or title field: an ordinal when set, else the text (absent
// when empty).
struct DialogNameOrOrdinal {
    std::optional<uint16_t> ordinal;
    std::string text;
};

struct DialogControl {
    uint32_t style = 0;
    uint32_t exStyle = 0;
    uint32_t helpId = 0;   // extended templates only
    int16_t x = 0;
    int16_t y = 0;
    int16_t cx = 0;
    int16_t cy = 0;
    uint32_t id = 0;       // plain templates keep the low 16 bits
    DialogNameOrOrdinal windowClass;
    DialogNameOrOrdinal title;
    std::vector<uint8_t> creationData;
};

struct DialogFont {
    int16_t pointSize = 8;
    uint16_t weight = 0;   // extended templates only
    bool italic = false;   // extended templates only
    uint8_t charset = 1;   // extended templates only
    std::string face;
};

struct DialogResource {
    bool extended = false;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    uint32_t helpId = 0;   // extended templates only
    int16_t x = 0;
    int16_t y = 0;
    int16_t cx = 0;
    int16_t cy = 0;
    DialogNameOrOrdinal menu;
    DialogNameOrOrdinal windowClass;
    std::string title;
    // Written exactly when given; DS_SETFONT is set in the written style
    // then and cleared otherwise.
    std::optional<DialogFont> font;
    std::vector<DialogControl> controls;
};

// The template's bytes. A dialog has at most 65535 controls; more are not
// written.
std::vector<uint8_t> writeDialogTemplate(const DialogResource& dialog);

// UTF-8 to UTF-16 code units (a malformed byte stands for itself, as in
// code page 1252's lower half).
std::u16string utf16FromUtf8(const std::string& text);

} // namespace tools
