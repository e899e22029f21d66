#pragma once
// OMScriptArgs: the argument list of the script call in progress (a creation
// text, a method call, a property assignment, a procedure call), as owned
// text copies read one at a time. Process-wide, made on first use and never
// destroyed, so objects destroyed at exit in any order still find it.
#include <cstdint>

// Ends the argument lists of invokeMethod and create: a one-character text
// whose character has the code 1. Given first, it keeps the list the caller
// filled with add.
inline constexpr const char OMScriptArgsEnd[] = "\x01";

class OMScriptArgs {
public:
    static void clear();
    // Stores a copy; null is stored as "".
    static void add(const char* text);
    static void rewind();
    // The next argument, then advances; "" once the list is exhausted,
    // never null. The text stays valid until the list is cleared.
    static const char* next();
    static int32_t count();

    // Whether a text is the end marker.
    static bool isEndMarker(const char* text) { return text && text[0] == '\x01' && text[1] == '\0'; }
};

// A decimal integer as scripts write them: leading blanks, an optional sign,
// then the digits up to the first other character; no digits give 0.
int32_t OMScriptNumber(const char* text);

// Coordinates and lengths a script gives are held within this distance of
// 0, so that the sums of a few of them stay within 32 bits.
inline constexpr int32_t kOMScriptCoordinateLimit = 1 << 24;
// A decimal integer read as OMScriptNumber reads it, but held within the
// coordinate limit (never wrapped round first).
int32_t OMScriptCoordinate(const char* text);
