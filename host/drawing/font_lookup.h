#pragma once
// Where the TrueType faces are: fontconfig's installed fonts, and the font
// files this process added (AddFontResource), which come first.
#include <cstdint>
#include <optional>
#include <string>

namespace host {

// A face in a font file, with the style it really has.
struct FaceLocation {
    std::string path;
    int index = 0;
    bool bold = false;
    bool italic = false;
};

// The face that stands for the family in that style: an added file's face of
// that family, else fontconfig's best match (its default face for an empty
// family or a missing one).
std::optional<FaceLocation> findFace(const std::string& family, bool bold, bool italic);

// Counts the changes to the added font files: what findFace answers may
// differ after one.
uint64_t& addedFilesChanges();

} // namespace host
