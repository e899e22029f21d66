#pragma once
// The product descriptor ZNTDescriptor.txt: named entries (a key and its
// text values) and problem records ("DS" lines) grouped into activities and
// their skills.
//
// The text is read line by line. Empty lines, blank lines and lines whose
// first non-blank character is '#', '/' or ';' are skipped. A line's tokens
// are separated by spaces and tabs; a token starting with a double quote
// runs to the next double quote or the end of the data, with \" standing for
// a quote and anything else (blanks, line ends, other backslashes) kept. A
// token holds at most kDescriptorTokenMax characters; longer ones are cut. A
// first token starting with '.' ends the descriptor; "DS" starts a problem
// record of twelve fields; any other first token is a key, and the line's
// further tokens, up to the first empty one, are its values. A NUL byte ends
// a comment (what follows it is read as a line); inside a token it ends the
// token's text, though the token runs on to its blank or line end.
#include "formats/bytes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace formats {

inline constexpr size_t kDescriptorTokenMax = 127;

// One "DS" line. Numbers are decimal with an optional sign (0 when the token
// is not a number, or missing at the line's end); the 16-bit fields keep the
// low 16 bits of the number read.
struct ProblemRecord {
    int32_t skill = 0;
    int32_t row = 0;
    int32_t level = 0;
    int32_t activity = 0;
    char code = '\0';  // the token's first character
    int32_t displaySeconds = 0;
    int16_t questionSpeechID = 0;
    int16_t problemPictureID = 0;
    int16_t answer1ID = 0;  // the right answer
    int16_t answer2ID = 0;
    int16_t answer3ID = 0;
    int16_t answer4ID = 0;
};

struct DescriptorEntry {
    std::string key;
    std::vector<std::string> values;
};

struct DescriptorSkill {
    int32_t skill = 0;
    int32_t resultLevel = 0;
    std::vector<ProblemRecord> records;  // in file order

    // The first record of that level, or null.
    const ProblemRecord* record(int32_t level) const;
};

struct DescriptorActivity {
    int32_t activity = 0;
    int32_t row = 0;  // from the activity's first record
    int32_t resultLevel = 0;
    std::vector<DescriptorSkill> skills;  // in order of first appearance

    // The i-th skill from 0, or null past the end.
    DescriptorSkill* skillAt(int32_t i);
    // The skill of that number, or null.
    DescriptorSkill* skill(int32_t number);
    int32_t skillCount() const { return int32_t(skills.size()); }
};

// Reads the lines and tokens of descriptor text.
class DescriptorTokenizer {
public:
    explicit DescriptorTokenizer(ByteView bytes);

    // Moves to the start of the next line that holds a token (the first
    // call stays on the first line); false at the end of the data.
    bool nextLine();
    // The next token of the current line; empty at the line's end (and the
    // tokenizer stays there).
    std::string nextToken();

private:
    bool atEnd() const { return pos_ >= end_; }
    void skipBlanksAndComments();

    const uint8_t* pos_;
    const uint8_t* end_;
    bool started_ = false;
};

class Descriptor {
public:
    // Parses the whole text; never fails.
    static Descriptor parse(ByteView bytes);

    // The n-th value (from 1; 0 gives the first too) of the first entry with
    // exactly that key; null when no entry has the key or n passes its
    // values.
    const std::string* value(std::string_view key, int32_t n) const;
    // The same value as a decimal number (0 when it is not one); -1 when
    // value gives none.
    int32_t number(std::string_view key, int32_t n) const;
    bool hasKey(std::string_view key) const { return findEntry(key) != nullptr; }

    // The first activity of that number, or null.
    DescriptorActivity* activity(int32_t number);
    // The first activity whose row is that, or null.
    DescriptorActivity* activityAtRow(int32_t row);
    // The first skill of that number, over the activities in order.
    DescriptorSkill* skill(int32_t number);

    const std::vector<DescriptorEntry>& entries() const { return entries_; }
    const std::vector<DescriptorActivity>& activities() const { return activities_; }

private:
    const DescriptorEntry* findEntry(std::string_view key) const;
    void addRecord(const ProblemRecord& record);

    std::vector<DescriptorEntry> entries_;
    std::vector<DescriptorActivity> activities_;
};

// A decimal integer with an optional sign and leading blanks, as the
// descriptor reads numbers: the digits up to the first other character,
// 0 without any, held within 32 bits.
int32_t descriptorNumber(std::string_view text);

} // namespace formats
