#pragma once
// The small built-in functions: the seven file-name functions, which only
// keep their argument; "RandomNumber", which sets RESULT to a random whole
// number between two bounds that can avoid one value; and
// "SetCorralTrinketNormalization", the trinket layer's corral switch.
#include <cstdint>
#include <string>

#include "omlink.h"

// The texts the file-name functions keep, in the table's order: "AOFile",
// "WAVFile", "SFXFile", "VOCFile", "MUSFile", "QVGBFile", "TXTFile". Each
// holds at most kFileNameLength characters; nothing in the program reads
// them.
enum class FileNameKind { ao, wav, sfx, voc, mus, qvgb, txt };
inline constexpr size_t kFileNameLength = 31;
const std::string& keptFileName(FileNameKind kind);

// low when low = high; otherwise a uniform draw between the two bounds,
// where a draw of `excluded` (when given) becomes the value after it,
// wrapping to the smaller bound.
int32_t randomNumber(int32_t low, int32_t high, const int32_t* excluded);

namespace builtin {
// The file-name function of that kind.
template <FileNameKind kind>
void keepFileName(OMLinkArgument);
void randomNumber(OMLinkArgument);
void setCorralTrinketNormalization(OMLinkArgument);
} // namespace builtin
