#pragma once
// Writes CURSOR resources (a hot spot, then a 1-bit device-independent
// bitmap twice the cursor's height: the colour rows and the AND mask rows,
// both bottom-up) from a readable description, one statement a line ("#"
// starts a comment line):
//
//   hotspot X Y        the point that clicks (default 0 0)
//   row PIXELS         one row, top first: "." clear, "#" black, "o" white,
//                      "i" inverting; every row of one width, 1 to 64
//
// 1 to 64 rows.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

struct CursorDescription {
    int hotX = 0;
    int hotY = 0;
    std::vector<std::string> rows;
};

// False, with the line and the reason, when the text is not a description.
bool parseCursorDescription(std::string_view text, CursorDescription& cursor, int& errorLine, std::string& error);
// False, with the reason, for rows of different widths or a size out of range.
bool writeCursor(const CursorDescription& cursor, std::vector<uint8_t>& out, std::string& error);

} // namespace tools
