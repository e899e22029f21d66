#pragma once
// Indexed lines of a TEXT resource: month names, the names that have a
// spoken clip, other forms of names. Lines end with a carriage return; the
// list ends at a line that begins with "*" or at the end of the text. A
// line's first comma-separated field is its name. Every scan stays inside
// the resource's bytes (the text has no terminating zero).
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

class OMIStream;

class NameList {
public:
    // TEXT resource `id` from the open resource files; a missing resource
    // gives a list without lines.
    explicit NameList(int32_t id);
    // Over a stream the list then owns (null: no lines).
    explicit NameList(OMIStream* stream);
    ~NameList();
    NameList(const NameList&) = delete;
    NameList& operator=(const NameList&) = delete;

    int32_t getLineCount() const { return int32_t(lines_.size()); }
    // The line's name (up to its first comma, carriage return or the end
    // of the text), cut to fit the buffer and ended with a zero.
    void copyName(int32_t line, char* buffer, size_t bufferSize) const;
    // The rest of the line after its first comma, up to its carriage
    // return; empty when the line has no comma.
    std::string_view secondField(int32_t line) const;
    // The first line whose name is the name's first word (case folded only
    // for the first letter, trailing punctuation dropped), or -1.
    int32_t findName(std::string_view name) const;

private:
    void indexLines();
    // Line i's bytes up to the end of the text.
    std::string_view rest(int32_t line) const;

    OMIStream* stream_ = nullptr;
    const char* text_ = nullptr;
    size_t length_ = 0;
    std::vector<const char*> lines_;
};
