#pragma once
// MENU resources: the readable description qvrc takes ("MENU:ID=FILE.mnu")
// and the plain menu template written from it.
//
// One statement per line, in the words of the system's resource scripts;
// blank lines and lines starting with "#" are skipped; keywords ignore case:
//   MENU                                  optional first line
//   POPUP "text" [, GRAYED] [, CHECKED]   a popup; its items follow between
//   BEGIN ... END                         BEGIN and END (or { and })
//   MENUITEM "text", id [, GRAYED] [, CHECKED]
//   MENUITEM SEPARATOR
// Texts are UTF-8 in double quotes, with "" or \" for a quote, \t for a
// tab and \\ for a backslash; ids are decimal or 0x hexadecimal, 0 to
// 65535. Also taken: INACTIVE (MF_DISABLED), MENUBREAK and MENUBARBREAK.
//
// Template written (little-endian): version 0, header size 0; each item's
// option word (MF_POPUP for a popup, MF_END on the last of its level), the
// id of a plain item, its text as zero-terminated UTF-16, and after a popup
// its items. A separator is a plain item with id 0 and no text.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/lib/container_writer.h"

namespace tools {

struct MenuEntry {
    bool popup = false;
    bool separator = false;
    uint16_t options = 0;   // MF_GRAYED 1, MF_DISABLED 2, MF_CHECKED 8, breaks 0x20, 0x40
    uint16_t id = 0;
    std::string text;
    std::vector<MenuEntry> items;
};

// False, with the line number and the reason in error, when the text is not
// a description of one menu with at least one item.
bool parseMenuDescription(std::string_view text, std::vector<MenuEntry>& entries, std::string& error);

// The template's bytes. A level with no items is written as one separator
// (a level cannot be empty in the template).
std::vector<uint8_t> writeMenuTemplate(const std::vector<MenuEntry>& entries);

// A MENU resource read from a ".mnu" file holds its description: its data
// becomes the template. Other resources are left alone. False, with the
// file and the reason in error, for a description that does not parse.
bool compileMenuResource(const std::string& file, ContainerResource& resource, std::string& error);

} // namespace tools
