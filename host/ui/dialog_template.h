#pragma once
// DIALOG resources read: the plain template (DLGTEMPLATE) and the extended
// one (DLGTEMPLATEEX, its second 16-bit word 0xFFFF), with or without a
// font (DS_SETFONT), and their controls. Every field is checked against the
// bytes held; a template that does not fit gives nothing. Texts (UTF-16 in
// the template) come out in code page 1252; a character it lacks becomes
// "?".
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host {

// A menu, class or title field: absent, an ordinal or a text.
struct TemplateName {
    bool present = false;
    std::optional<uint16_t> ordinal;
    std::string text;
};

struct DialogItemTemplate {
    uint32_t helpId = 0;
    uint32_t exStyle = 0;
    uint32_t style = 0;
    int16_t x = 0;
    int16_t y = 0;
    int16_t cx = 0;
    int16_t cy = 0;
    // 16 bits in a plain template.
    uint32_t id = 0;
    // An atom (0x80 Button, 0x81 Edit, 0x82 Static, 0x83 ListBox,
    // 0x84 ScrollBar, 0x85 ComboBox) or a class name.
    TemplateName windowClass;
    TemplateName title;
    std::vector<uint8_t> creationData;
};

struct DialogTemplate {
    bool extended = false;
    uint32_t helpId = 0;
    uint32_t exStyle = 0;
    uint32_t style = 0;
    int16_t x = 0;
    int16_t y = 0;
    int16_t cx = 0;
    int16_t cy = 0;
    TemplateName menu;
    TemplateName windowClass;
    std::string title;
    // Present with DS_SETFONT; weight, italic and character set only in
    // extended templates.
    bool hasFont = false;
    int16_t pointSize = 0;
    uint16_t weight = 0;
    bool italic = false;
    uint8_t charset = 0;
    std::string faceName;
    std::vector<DialogItemTemplate> items;
};

// The atoms of the predefined control classes.
inline constexpr uint16_t kButtonAtom = 0x80;
inline constexpr uint16_t kEditAtom = 0x81;
inline constexpr uint16_t kStaticAtom = 0x82;
inline constexpr uint16_t kListBoxAtom = 0x83;
inline constexpr uint16_t kScrollBarAtom = 0x84;
inline constexpr uint16_t kComboBoxAtom = 0x85;

std::optional<DialogTemplate> parseDialogTemplate(const uint8_t* data, size_t size);

} // namespace host
