// libFuzzer target: the text trinket's line breaking over any text and box
// width, with a bitmap font of uneven advances. The lines must lie inside
// the text, in order, without overlap, and hold every character that is not
// a space.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "omistreammem.h"
#include "omnfnt.h"
#include "omwinmain.h"
#include "rtext.h"
#include "tools/lib/nfnt_writer.h"

// The fuzzer is not an engine program; nothing runs WinMain.
void (*const OMProgramEntry)() = nullptr;

namespace {

std::unique_ptr<OMNFNTFont> makeFont()
{
    tools::NfntFont font;
    font.ascent = 3;
    font.descent = 1;
    for (int c = 'A'; c <= 'Z'; ++c)
        font.glyphs[c] = {{"##", "##", "##", "##"}, 0, 1 + (c % 7)};
    font.glyphs[' '] = {{}, 0, 3};
    font.glyphs[126] = {{"#", "#"}, 0, 2};
    std::vector<uint8_t> bytes;
    std::string error;
    if (!tools::writeNfnt(font, bytes, error))
        __builtin_trap();
    OMIStreamMem stream(int32_t(bytes.size()), bytes.data());
    return std::make_unique<OMNFNTFont>(&stream);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::unique_ptr<OMNFNTFont> font = makeFont();
    if (size < 2)
        return 0;
    const int32_t width = int16_t(uint16_t(data[0] | (data[1] << 8)));
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    const std::vector<RTextLine> lines = RText::breakLines(text, *font, width);
    if (lines.empty())
        __builtin_trap();
    size_t covered = 0;
    for (const RTextLine& line : lines) {
        if (line.start < covered || line.start > text.size() || line.length > text.size() - line.start)
            __builtin_trap();
        for (size_t i = covered; i < line.start; ++i) {
            if (text[i] != ' ')
                __builtin_trap();
        }
        covered = line.start + line.length;
    }
    if (covered != text.size() && text.find_first_not_of(' ', covered) != std::string::npos)
        __builtin_trap();
    return 0;
}
