/*
 * Converts line ends and builds INI text in memory, returning strings and writing no files. The
 * INI class gathers keys by section through repeated set calls, and its text is built afresh from
 * them on each request.
 */
#include "tools/lib/windows_text.h"

namespace tools {

std::string textResource(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c == '\n')
            c = '\r';
    return out;
}

std::string crlfText(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        // Looks at the input, not the output, so "\n\n" gives two full CR LF pairs.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            out += '\r';
        out += text[i];
    }
    return out;
}

void IniText::set(std::string_view section, std::string_view key, std::string_view value)
{
    Section* s = nullptr;
    for (Section& candidate : sections_)
        if (candidate.name == section)
            s = &candidate;
    if (!s) {
        sections_.push_back(Section{std::string(section), {}});
        // Taken after the push, which may move the sections.
        s = &sections_.back();
    }
    for (auto& [k, v] : s->keys) {
        if (k == key) {
            v = value;
            return;
        }
    }
    s->keys.emplace_back(key, value);
}

std::string IniText::text() const
{
    std::string out;
    for (const Section& s : sections_) {
        out += "[" + s.name + "]\r\n";
        for (const auto& [k, v] : s.keys)
            out += k + "=" + v + "\r\n";
    }
    return out;
}

} // namespace tools
