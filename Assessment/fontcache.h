#pragma once
// The program-wide font cache: texts that use the same bitmap font resource,
// or the same TrueType face at the same size and style, share one font
// object, counted by reference. Fonts the cache cannot make (a missing
// resource, a face that is not installed) are stock system fonts, one per
// request. The last release deletes a font; fonts the cache never handed
// out are left alone. RText's font hooks are installed on it.
#include <cstddef>
#include <cstdint>

class OMFont;
class OMIStream;

class FontCache {
public:
    // A font resource by number, as a new stream; null when there is none.
    typedef OMIStream* (*NFNTLoader)(int16_t number);

    // The entry holding this font object gets one more reference; a font no
    // entry holds gets an entry of its own (the cache then owns it).
    static OMFont* getFont(OMFont* font);
    // The bitmap font of that resource; a system font when there is no
    // loader or the loader gives no stream.
    static OMFont* getNFNT(int16_t number);
    // The TrueType face at that size and style (style bits: 1 bold, 2
    // italic, 4 underline); a new system font when the face is not
    // installed.
    static OMFont* getTrueType(const char* face, int32_t size, int32_t style);
    // One reference less; at none the font is deleted. A font the cache
    // does not hold is ignored.
    static void release(OMFont* font);

    static void setNFNTLoader(NFNTLoader loader);
    // Deletes every entry and its font (the program's clean-up).
    static void clear();

    // Entries and references (tests).
    static size_t entryCount();
    static int32_t references(const OMFont* font);

    // RText's hooks over the cache.
    static OMFont* textNFNT(int16_t number) { return getNFNT(number); }
    static OMFont* textTrueType(const char* face, int32_t style, int32_t size)
    {
        return getTrueType(face, size, style);
    }
    static void textRelease(OMFont* font) { release(font); }
};
