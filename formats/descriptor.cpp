/*
 * Reads descriptor text in one pass and answers lookups on the result. The tokenizer walks a
 * single cursor over the bytes: nextLine moves it to a line worth reading, and nextToken takes
 * pieces until it returns an empty string. Descriptor::parse turns each line into either a named
 * entry or a problem record, and addRecord files the records under activity and skill. Lookups are
 * linear searches in file order, so the first match wins.
 */
#include "formats/descriptor.h"

#include <algorithm>

namespace formats {

namespace {

bool isBlank(uint8_t c) { return c == ' ' || c == '\t'; }
bool isLineEnd(uint8_t c) { return c == '\r' || c == '\n'; }
bool isCommentStart(uint8_t c) { return c == '#' || c == '/' || c == ';'; }

constexpr int32_t kRecordFields = 12;

// Going through unsigned keeps just the low bits: 70000 becomes 4464 and 65535 becomes -1.
int16_t low16(int32_t value) { return int16_t(uint16_t(uint32_t(value))); }

} // namespace

int32_t descriptorNumber(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (isBlank(uint8_t(text[i])) || isLineEnd(uint8_t(text[i])) || text[i] == '\v' ||
                               text[i] == '\f'))
        ++i;
    bool negative = false;
    // One sign at most is taken, so "+-5" has no digits after its sign and gives 0.
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // The 64-bit total has room for one digit past the bound, after which the loop only skips
    // digits.
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Past 32 bits the value is held at the bound.
        if (value <= int64_t(INT32_MAX) + 1)
            value = value * 10 + (text[i] - '0');
    }
    if (negative)
        value = -value;
    // Clamping after the sign is applied lets -2147483648 through exactly, while the same digits
    // without a minus become 2147483647.
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Keeps pointers into the caller's bytes, which must outlive the tokenizer. Null data gives an
// empty range whatever its size says.
DescriptorTokenizer::DescriptorTokenizer(ByteView bytes)
    : pos_(bytes.data), end_(bytes.data ? bytes.data + bytes.size : nullptr)
{
}

void DescriptorTokenizer::skipBlanksAndComments()
{
    // Loops because a comment may be followed by blank lines and further comments.
    for (;;) {
        while (!atEnd() && (isBlank(*pos_) || isLineEnd(*pos_)))
            ++pos_;
        if (atEnd() || !isCommentStart(*pos_))
            return;
        // A comment ends at its line end or at a NUL; reading goes on from
        // there (a NUL starts the next line, as any other character does).
        while (!atEnd() && !isLineEnd(*pos_) && *pos_ != 0)
            ++pos_;
    }
}

bool DescriptorTokenizer::nextLine()
{
    if (!started_) {
        started_ = true;
    } else {
        // Drops whatever tokens the caller left unread on the current line. After a quoted token
        // that spans lines, the current line is the one holding the closing quote.
        while (!atEnd() && !isLineEnd(*pos_))
            ++pos_;
    }
    skipBlanksAndComments();
    return !atEnd();
}

// An empty result can also come from a quoted token with nothing in it, which the caller cannot
// tell from the line's end.
std::string DescriptorTokenizer::nextToken()
{
    while (!atEnd() && isBlank(*pos_))
        ++pos_;
    std::string token;
    // The line end is not consumed, so further calls keep returning empty and never run into the
    // next line.
    if (atEnd() || isLineEnd(*pos_))
        return token;
    // A token's text ends at a NUL inside it; the token still runs on to
    // its blank, line end or quote.
    bool cut = false;
    // Once a NUL has been seen, later characters are dropped while the cursor still moves on, so
    // the next token starts in the right place.
    const auto add = [&token, &cut](uint8_t c) {
        cut = cut || c == 0;
        if (!cut && token.size() < kDescriptorTokenMax)
            token.push_back(char(c));
    };
    if (*pos_ == '"') {
        ++pos_;
        while (!atEnd() && *pos_ != '"') {
            // The lookahead is bounded: a backslash as the very last byte is kept as an ordinary
            // character.
            if (*pos_ == '\\' && pos_ + 1 < end_ && pos_[1] == '"') {
                add('"');
                pos_ += 2;
            } else {
                add(*pos_++);
            }
        }
        if (!atEnd())
            ++pos_;  // the closing quote
        return token;
    }
    // A quote inside an unquoted token is plain text: ab"c d" gives ab"c and then d".
    while (!atEnd() && !isBlank(*pos_) && !isLineEnd(*pos_))
        add(*pos_++);
    return token;
}

const ProblemRecord* DescriptorSkill::record(int32_t level) const
{
    for (const ProblemRecord& r : records) {
        if (r.level == level)
            return &r;
    }
    return nullptr;
}

DescriptorSkill* DescriptorActivity::skillAt(int32_t i)
{
    // The sign is tested before the cast, since a negative index would become a huge one.
    return i >= 0 && i < skillCount() ? &skills[size_t(i)] : nullptr;
}

DescriptorSkill* DescriptorActivity::skill(int32_t number)
{
    for (DescriptorSkill& s : skills) {
        if (s.skill == number)
            return &s;
    }
    return nullptr;
}

Descriptor Descriptor::parse(ByteView bytes)
{
    Descriptor d;
    DescriptorTokenizer tokens(bytes);
    while (tokens.nextLine()) {
        std::string first = tokens.nextToken();
        if (!first.empty() && first[0] == '.')
            break;
        if (first == "DS") {
            // All twelve fields are taken before any is converted. A short line leaves the rest
            // empty, which become 0, or a NUL for the code.
            std::string field[kRecordFields];
            for (std::string& f : field)
                f = tokens.nextToken();
            ProblemRecord r;
            r.skill = descriptorNumber(field[0]);
            r.row = descriptorNumber(field[1]);
            r.level = descriptorNumber(field[2]);
            r.activity = descriptorNumber(field[3]);
            r.code = field[4].empty() ? '\0' : field[4][0];
            r.displaySeconds = descriptorNumber(field[5]);
            r.questionSpeechID = low16(descriptorNumber(field[6]));
            r.problemPictureID = low16(descriptorNumber(field[7]));
            r.answer1ID = low16(descriptorNumber(field[8]));
            r.answer2ID = low16(descriptorNumber(field[9]));
            r.answer3ID = low16(descriptorNumber(field[10]));
            r.answer4ID = low16(descriptorNumber(field[11]));
            d.addRecord(r);
            continue;
        }
        DescriptorEntry entry;
        entry.key = std::move(first);
        for (std::string value = tokens.nextToken(); !value.empty(); value = tokens.nextToken())
            entry.values.push_back(std::move(value));
        d.entries_.push_back(std::move(entry));
    }
    return d;
}

// Creates the activity and the skill on first sight, then appends the record, duplicates included.
// Skills are matched within their activity: skill 5 under activities 2 and 3 makes two separate
// groups.
void Descriptor::addRecord(const ProblemRecord& record)
{
    DescriptorActivity* a = activity(record.activity);
    if (!a) {
        DescriptorActivity made;
        made.activity = record.activity;
        made.row = record.row;
        activities_.push_back(std::move(made));
        // The pointer is taken after the push, since growing the vector may move its elements.
        a = &activities_.back();
    }
    DescriptorSkill* s = a->skill(record.skill);
    if (!s) {
        DescriptorSkill made;
        made.skill = record.skill;
        a->skills.push_back(std::move(made));
        s = &a->skills.back();
    }
    s->records.push_back(record);
}

const DescriptorEntry* Descriptor::findEntry(std::string_view key) const
{
    for (const DescriptorEntry& e : entries_) {
        if (e.key == key)
            return &e;
    }
    return nullptr;
}

const std::string* Descriptor::value(std::string_view key, int32_t n) const
{
    // Only the first entry with the key counts; values of a later duplicate are not reached even
    // when this one is too short.
    const DescriptorEntry* e = findEntry(key);
    if (!e || n < 0)
        return nullptr;
    const size_t index = n == 0 ? 0 : size_t(n) - 1;
    return index < e->values.size() ? &e->values[index] : nullptr;
}

int32_t Descriptor::number(std::string_view key, int32_t n) const
{
    const std::string* v = value(key, n);
    // A stored -1 looks the same as a missing value here; value tells them apart.
    return v ? descriptorNumber(*v) : -1;
}

DescriptorActivity* Descriptor::activity(int32_t number)
{
    for (DescriptorActivity& a : activities_) {
        if (a.activity == number)
            return &a;
    }
    return nullptr;
}

// Compares the row of each activity's first record, so a different row on a later record of that
// activity is not found.
DescriptorActivity* Descriptor::activityAtRow(int32_t row)
{
    for (DescriptorActivity& a : activities_) {
        if (a.row == row)
            return &a;
    }
    return nullptr;
}

// With the same skill number in several activities, this gives the one whose activity appeared
// first in the text.
DescriptorSkill* Descriptor::skill(int32_t number)
{
    for (DescriptorActivity& a : activities_) {
        if (DescriptorSkill* s = a.skill(number))
            return s;
    }
    return nullptr;
}

} // namespace formats
