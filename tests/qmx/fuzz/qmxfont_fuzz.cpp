// libFuzzer target: any bytes as an "NFNT" font of the older library, loaded
// through the slots and then measured and drawn at the screen buffer's
// edges. Every read must stay within the font and every write within the
// buffer's rows 0 to 958; a font refused must leave no slot taken.
#include "qmxfont.h"
#include "qmxhooks.h"
#include "resutil.h"
#include "wscreen.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// The font, alone in memory of its own size.
std::vector<uint8_t>* gData;
int gUses;

// The screen buffer, top-down, exactly its size.
std::vector<uint8_t>& buffer()
{
    static std::vector<uint8_t> b(size_t(kScreenWidth) * kScreenHeight);
    return b;
}

constexpr uint8_t kUntouched = 3;

} // namespace

// What the fonts need of the cache, the screen and the program.
uint8_t gColorTable[256];

void* QMXLoadResource(int16_t, const char*, uint32_t* size)
{
    // As the cache: no data, no use.
    if (gData->empty())
        return nullptr;
    ++gUses;
    *size = uint32_t(gData->size());
    return gData->data();
}

void QMXFreeResource(int16_t, const char*)
{
    --gUses;
}

// As the cache's check: every resource is held (the load answers for it).
bool QMXResourceHeld(const char*, int16_t)
{
    return true;
}

VSCREENROWS LockVScreen()
{
    return VSCREENROWS{buffer().data(), kScreenWidth};
}

void UnlockVScreen() {}

const SHELLBUILD& ShellBuild()
{
    static SHELLBUILD build{};
    return build;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> font(data, data + size);
    gData = &font;
    gUses = 0;
    for (int i = 0; i < 256; ++i)
        gColorTable[i] = uint8_t(i == 9 ? 200 : i);
    std::memset(buffer().data(), kUntouched, buffer().size());

    const int16_t index = fntNew(1);
    if (index == kNoFont) {
        check(gUses == 0 && gFontCount == 0 && !gFontRec[0].fontPtr);
        return 0;
    }
    check(index == 0 && gUses == 1);
    const char* texts[] = {"Ag?j", "\x01\x7F\x80\xFF", "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", ""};
    const int16_t places[][2] = {{0, 1}, {-300, 20}, {630, 480}, {320, 958}, {600, 965}, {-32768, 32767}, {5, 0}};
    for (const char* text : texts) {
        fntStringLength(index, text);
        for (const auto& at : places) {
            fntDrawString(index, text, at[0], at[1], 9);
            fntDrawStringCentered(index, text, at[0], at[1], 9);
            fntDrawChar(index, text[0], at[0], at[1], 9);
        }
    }
    fntGetAscent(index);
    fntGetDescent(index);
    // Row 959 never takes ink.
    const uint8_t* last = buffer().data() + size_t(kScreenWidth) * (kScreenHeight - 1);
    for (int x = 0; x < kScreenWidth; ++x)
        check(last[x] == kUntouched);
    fntDispose(index);
    check(gUses == 0 && gFontCount == 0);
    return 0;
}
