#pragma once
// Name lists: TEXT resources of children's first names, one a line, lines
// ended by carriage returns (13), the list by "*" or the resource's end.
// List 25000 holds the names that have a recorded sample (the sample of
// line i is sound 25001 + i); list 25001 pairs another form of a name with
// the form found in 25000 ("katie,kate"). One list is loaded at a time.
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int16_t kNamesWithSample = 25000;
constexpr int16_t kOtherNameForms = 25001;
// The second-name buffer: at most 31 characters and a zero.
constexpr int kSecondNameSize = 32;

// A list over its text, which the list lower-cases in place ("A" to "Z").
// lineStarts holds one 16-bit offset per line and then the list's end.
struct NameList {
    char* text = nullptr;
    std::vector<uint16_t> lineStarts;
    int16_t lineCount() const { return lineStarts.empty() ? 0 : int16_t(lineStarts.size() - 1); }
};

// Lower-cases the text and indexes its lines: the list ends at the first
// "*" or at the text's end (at most 65535 bytes are read), and holds a line
// for each carriage return before that end.
void indexNameList(char* text, size_t size, NameList& list);
// The first line whose name is the name's first word (lower-cased, trailing
// punctuation removed; digits stay), or -1. A word of nothing but
// punctuation matches no line.
int16_t findNameIn(const NameList& list, const char* name);
// The part of the line after its comma (at most 31 characters above 32),
// into out; empty when the line has no comma.
void secondNameIn(const NameList& list, int16_t line, char (&out)[kSecondNameSize]);

// The launcher's loaded list, read through its resource files.
// Loads TEXT resource id (a list no open file holds is empty); the previous
// list must have been freed.
void loadNameList(int16_t id);
void freeNameList(int16_t id);
int16_t findName(const char* name);
// Second name of the loaded list's line, in the list's 32-byte buffer.
const char* secondName(int16_t line);
