/*
 * Turns the text of a registry export into a list of keys with their values, in one pass over the
 * lines. parseRegistryText cuts out trimmed lines; a bracketed one goes through keyPath and opens
 * a new key, and the value lines after it go through valueLine and setValue into the key opened
 * last. A line that does not parse is skipped without a report, and the pass goes on. The views
 * point into the caller's text, while the results own their strings.
 */
#include "host/system/registry_text.h"

#include "host/system/paths.h"

#include <optional>

namespace host {

namespace {

std::string_view trim(std::string_view s)
{
    // The carriage return counts as blank, so lines ending in CR LF parse like those ending in LF.
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

// The components of a key path, empty ones dropped; nullopt unless the
// first is a root key (given its canonical spelling).
std::optional<std::vector<std::string>> keyPath(std::string_view inside)
{
    std::vector<std::string> path;
    std::size_t i = 0;
    while (i <= inside.size()) {
        std::size_t end = inside.find('\\', i);
        if (end == std::string_view::npos)
            end = inside.size();
        std::string_view part = trim(inside.substr(i, end - i));
        if (!part.empty())
            path.emplace_back(part);
        i = end + 1;
    }
    if (path.empty())
        return std::nullopt;
    for (std::string_view root : kRegistryRootNames) {
        if (equalsNoCase(path.front(), root)) {
            path.front() = std::string(root);
            return path;
        }
    }
    return std::nullopt;
}

// A quoted text at the start of s (which begins with the quote); s is moved
// past it. nullopt when it has no closing quote.
std::optional<std::string> quoted(std::string_view& s)
{
    std::string out;
    for (std::size_t i = 1; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"') {
            s.remove_prefix(i + 1);
            return out;
        }
        // Both characters are taken in one step, so an escaped quote cannot end the text: "a\"b"
        // gives a"b, while "C:\" finds no closing quote and fails.
        if (c == '\\' && i + 1 < s.size() && (s[i + 1] == '\\' || s[i + 1] == '"')) {
            out += s[++i];
            continue;
        }
        out += c;
    }
    return std::nullopt;
}

// A value line: @="text", "name"="text" or a deletion, @=- or "name"=-;
// nullopt for any other form.
std::optional<RegistryValue> valueLine(std::string_view line)
{
    RegistryValue value;
    // The caller passes only lines that begin with @ or a quote, so front() is valid and quoted()
    // starts on its quote.
    if (line.front() == '@') {
        line.remove_prefix(1);
    } else {
        std::optional<std::string> name = quoted(line);
        if (!name)
            return std::nullopt;
        value.name = std::move(*name);
    }
    line = trim(line);
    if (line.empty() || line.front() != '=')
        return std::nullopt;
    line = trim(line.substr(1));
    if (line == "-") {
        value.deleted = true;
        return value;
    }
    if (line.empty() || line.front() != '"')
        return std::nullopt;
    std::optional<std::string> text = quoted(line);
    // Only blanks may follow the closing quote; a comment after the value drops the whole line.
    if (!text || !trim(line).empty())
        return std::nullopt;
    value.text = std::move(*text);
    return value;
}

// A repeated name keeps its first place and spelling. A deletion stays in the list as an entry,
// and a later text for the name clears its mark.
void setValue(std::vector<RegistryValue>& values, RegistryValue value)
{
    for (RegistryValue& old : values) {
        if (equalsNoCase(old.name, value.name)) {
            old.text = std::move(value.text);
            old.deleted = value.deleted;
            return;
        }
    }
    values.push_back(std::move(value));
}

} // namespace

std::vector<RegistryKeyText> parseRegistryText(std::string_view text)
{
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    std::vector<RegistryKeyText> keys;
    bool inKey = false;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = trim(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.front() == ';')
            continue;
        if (line.front() == '[') {
            // Cleared before the header is checked, so values under a rejected header do not land
            // in the key before it.
            inKey = false;
            if (line.back() != ']' || line.size() < 2)
                continue;
            if (auto path = keyPath(line.substr(1, line.size() - 2))) {
                keys.push_back(RegistryKeyText{std::move(*path), {}});
                inKey = true;
            }
            continue;
        }
        if (!inKey || (line.front() != '@' && line.front() != '"'))
            continue;
        if (std::optional<RegistryValue> value = valueLine(line))
            setValue(keys.back().values, std::move(*value));
    }
    return keys;
}

} // namespace host
