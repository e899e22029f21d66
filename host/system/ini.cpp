/*
 * Reads and writes INI-style profile files by parsing the whole file on each call, with no cache
 * between calls. A read resolves the file name through profilePath, finds the first section and
 * key that match without regard to case, and copies out the value or the caller's default. A write
 * resolves the name the same way, edits the file's lines in memory and hands the full text to the
 * safe save, so comments and unrelated lines stay in place. The win.ini functions are the same
 * calls with a fixed file name.
 */
#include "host/system/ini.h"

#include "host/system/paths.h"
#include "host/system/safe_save.h"
#include "host/system/settings.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

namespace host {

namespace {

std::string_view trim(std::string_view s)
{
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

enum class LineKind { Other, Section, Key };

// The views point into the line that was parsed, so a result is valid only until that line is
// changed or erased.
struct ParsedLine {
    LineKind kind = LineKind::Other;
    std::string_view name;   // section or key, trimmed
    std::string_view value;  // key value, trimmed, quotes kept
};

ParsedLine parseLine(std::string_view line)
{
    ParsedLine parsed;
    std::string_view t = trim(line);
    if (t.empty() || t.front() == ';')
        return parsed;
    if (t.front() == '[') {
        std::string_view inside = t.substr(1);
        // Without a closing bracket find gives npos and the rest of the line is the name; text
        // after the bracket is ignored, so "[ Sound ] x" names "Sound".
        inside = inside.substr(0, inside.find(']'));
        parsed.kind = LineKind::Section;
        parsed.name = trim(inside);
        return parsed;
    }
    // The first equals sign splits the line: "a=b=c" is key "a" with value "b=c". A line with none
    // stays Other, which lookups skip and rewrites keep.
    const std::size_t eq = t.find('=');
    if (eq == std::string_view::npos)
        return parsed;
    parsed.kind = LineKind::Key;
    parsed.name = trim(t.substr(0, eq));
    parsed.value = trim(t.substr(eq + 1));
    return parsed;
}

// A key line whose name starts so reads back as a section or a comment.
bool startsLikeHeaderOrComment(const char* key)
{
    const std::string_view name = trim(key);
    return !name.empty() && (name.front() == '[' || name.front() == ';');
}

// Takes off one matching pair of quotes at most. The size check keeps a lone quote character from
// counting as both ends.
std::string_view stripQuotes(std::string_view v)
{
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

struct IniText {
    std::vector<std::string> lines;
    std::string eol = "\r\n";  // what a new file gets, as Windows writes it
    bool exists = false;
};

// A file that cannot be opened gives no lines and the CR LF default, so a write to it starts from
// an empty list.
IniText readIni(const std::string& hostPath)
{
    IniText ini;
    std::ifstream in(hostPath, std::ios::binary);
    if (!in)
        return ini;
    ini.exists = true;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t firstNewline = text.find('\n');
    // The first line break decides the ending for the whole file, and writeIni puts it after every
    // line, so mixed endings become uniform on the next write.
    if (firstNewline != std::string::npos)
        ini.eol = (firstNewline > 0 && text[firstNewline - 1] == '\r') ? "\r\n" : "\n";
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // A last line without a break is kept too. Text that ends in a break adds no empty line
        // after it, so repeated rewrites do not grow the file.
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        ini.lines.push_back(std::move(line));
        start = end + 1;
    }
    return ini;
}

// The whole file at once through the safe save, so a failed write never
// leaves it half written.
bool writeIni(const std::string& hostPath, const IniText& ini)
{
    std::string text;
    for (const std::string& line : ini.lines) {
        text += line;
        text += ini.eol;
    }
    return safeSaveHost(hostPath, text.data(), text.size());
}

// Index of the first section header with this name, or lines.size().
std::size_t findSection(const std::vector<std::string>& lines, std::string_view section)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        ParsedLine p = parseLine(lines[i]);
        if (p.kind == LineKind::Section && equalsNoCase(p.name, section))
            return i;
    }
    return lines.size();
}

// One past the last line of the section whose header is at index header.
std::size_t sectionEnd(const std::vector<std::string>& lines, std::size_t header)
{
    std::size_t i = header + 1;
    while (i < lines.size() && parseLine(lines[i]).kind != LineKind::Section)
        ++i;
    return i;
}

// Null counts as having no break, so an absent key or value passes the check in
// writePrivateProfileString.
bool hasLineBreak(const char* s)
{
    return s && std::strpbrk(s, "\r\n") != nullptr;
}

// The name must not be null. A colon counts as a path, so a name with a drive letter is not looked
// up in the Windows folder.
bool isBareName(const char* file)
{
    return std::strpbrk(file, "\\/:") == nullptr;
}

// Cuts the value to fit and always terminates it, returning the length without the terminator:
// "hello" into 4 bytes gives "hel" and 3. With no buffer or a size of 0 it writes nothing, which
// also keeps size - 1 from wrapping.
uint32_t copyOut(std::string_view value, char* out, uint32_t size)
{
    if (!out || size == 0)
        return 0;
    const uint32_t n = static_cast<uint32_t>(std::min<std::size_t>(value.size(), size - 1));
    if (n > 0)
        std::memcpy(out, value.data(), n);
    out[n] = '\0';
    return n;
}

// Only the first section of that name is searched and its first matching key wins; later
// duplicates are not seen. The result is a copy because the lines it came from end with this call.
std::optional<std::string> lookup(const std::string& hostPath, std::string_view section, std::string_view key)
{
    if (hostPath.empty())
        return std::nullopt;
    const IniText ini = readIni(hostPath);
    const std::size_t header = findSection(ini.lines, section);
    if (header == ini.lines.size())
        return std::nullopt;
    const std::size_t end = sectionEnd(ini.lines, header);
    for (std::size_t i = header + 1; i < end; ++i) {
        ParsedLine p = parseLine(ini.lines[i]);
        if (p.kind == LineKind::Key && equalsNoCase(p.name, key))
            return std::string(stripQuotes(p.value));
    }
    return std::nullopt;
}

// Parses an integer value as the system does: optional sign, decimal or
// "0x" hexadecimal digits, stopping at the first other character.
int parseProfileInt(std::string_view text)
{
    text = trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    uint32_t base = 10;
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    uint32_t value = 0;
    for (char c : text) {
        uint32_t digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<uint32_t>(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = static_cast<uint32_t>(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = static_cast<uint32_t>(c - 'A' + 10);
        else
            break;
        // Unsigned arithmetic wraps on overflow without undefined behaviour: "4294967295" comes
        // out as -1.
        value = value * base + digit;
    }
    // Negating while still unsigned avoids signed overflow; "-0x10" gives -16, and "12ab" stops at
    // the letter and gives 12.
    if (negative)
        value = 0u - value;
    return static_cast<int>(value);
}

} // namespace

// An empty result means there is no usable path: reads then fall back to their default and writes
// fail.
std::string profilePath(const char* file)
{
    if (!file || !*file)
        return {};
    if (isBareName(file))
        return matchUnder(settings().windowsFolder(), file).value_or(std::string());
    return paths().toHost(file).value_or(std::string());
}

uint32_t getPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                                 char* out, uint32_t size, const char* file)
{
    // The default loses its trailing blanks, as the system strips them.
    std::string_view fallback = defaultValue ? std::string_view(defaultValue) : std::string_view();
    while (!fallback.empty() && (fallback.back() == ' ' || fallback.back() == '\t'))
        fallback.remove_suffix(1);
    if (!section || !key)
        return copyOut(fallback, out, size);
    // A key stored with an empty value still counts as found, so the caller gets an empty string
    // and not the default. The optional owns the text until copyOut has run.
    std::optional<std::string> value = lookup(profilePath(file), trim(section), trim(key));
    return copyOut(value ? std::string_view(*value) : fallback, out, size);
}

int getPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* file)
{
    if (!section || !key)
        return defaultValue;
    std::optional<std::string> value = lookup(profilePath(file), trim(section), trim(key));
    // Unlike the string read, an empty value gives the default here. Text without leading digits
    // does not: it parses as 0.
    if (!value || value->empty())
        return defaultValue;
    return parseProfileInt(*value);
}

// A null key deletes the section and a null value deletes the key; otherwise the key is replaced
// or added. Deleting something absent succeeds without writing the file.
bool writePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* file)
{
    // All three null asks to flush a cache this implementation does not keep.
    if (!section)
        return !key && !value;
    if (!file || !*file)
        return false;
    // Names and values that would split into other lines, or read back as
    // another name, a section header or a comment, cannot be stored
    // faithfully: refuse them.
    if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value) || std::strchr(section, ']') ||
        (key && (std::strchr(key, '=') || startsLikeHeaderOrComment(key))))
        return false;

    const std::string hostPath = profilePath(file);
    if (hostPath.empty())
        return false;
    IniText ini = readIni(hostPath);
    std::vector<std::string>& lines = ini.lines;
    const std::string_view sectionName = trim(section);

    if (!key) {
        // Delete every section of that name, so none reads back afterwards.
        bool changed = false;
        // The search starts over after each erase because the indexes behind the removed lines
        // have shifted.
        for (std::size_t header = findSection(lines, sectionName); header < lines.size();
             header = findSection(lines, sectionName)) {
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(header),
                        lines.begin() + static_cast<std::ptrdiff_t>(sectionEnd(lines, header)));
            changed = true;
        }
        return !changed || writeIni(hostPath, ini);
    }

    const std::string_view keyName = trim(key);
    const std::size_t header = findSection(lines, sectionName);

    if (!value) {
        if (header == lines.size())
            return true;
        bool changed = false;
        std::size_t end = sectionEnd(lines, header);
        // Removes every duplicate of the key in this section, so a later one cannot surface on the
        // next read. After an erase the next line sits at i, so only end moves.
        for (std::size_t i = header + 1; i < end;) {
            ParsedLine p = parseLine(lines[i]);
            if (p.kind == LineKind::Key && equalsNoCase(p.name, keyName)) {
                lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
                --end;
                changed = true;
            } else {
                ++i;
            }
        }
        return !changed || writeIni(hostPath, ini);
    }

    if (isBareName(file)) {
        // The Windows folder always exists on the system being stood in for.
        std::error_code ec;
        // The error code keeps a failure from throwing; it is not examined, and the caller gets
        // the result of writeIni.
        std::filesystem::create_directories(settings().windowsFolder(), ec);
    }

    // A missing section goes at the end of the file, which also covers a new, empty one.
    if (header == lines.size()) {
        lines.push_back("[" + std::string(sectionName) + "]");
        lines.push_back(std::string(keyName) + "=" + value);
        return writeIni(hostPath, ini);
    }

    const std::size_t end = sectionEnd(lines, header);
    std::size_t last = header;  // the section's last line that is not blank or a comment
    for (std::size_t i = header + 1; i < end; ++i) {
        ParsedLine p = parseLine(lines[i]);
        if (p.kind == LineKind::Key && equalsNoCase(p.name, keyName)) {
            // Keeps the key's spelling as the file has it.
            lines[i] = std::string(p.name) + "=" + value;
            // Replacing the first match is enough, as lookup stops there too.
            return writeIni(hostPath, ini);
        }
        std::string_view t = trim(lines[i]);
        if (!t.empty() && t.front() != ';')
            last = i;
    }
    // Inserting after the last line with content keeps the blank lines before the next header
    // where they are. With the header at 0, "a=1" at 1 and a blank at 2, the new key goes in at 2.
    // In an empty section it lands right below the header.
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(last + 1), std::string(keyName) + "=" + value);
    return writeIni(hostPath, ini);
}

// The name has no path, so profilePath looks for it in the Windows folder.
uint32_t getProfileString(const char* section, const char* key, const char* defaultValue,
                          char* out, uint32_t size)
{
    return getPrivateProfileString(section, key, defaultValue, out, size, "win.ini");
}

// Null arguments delete as they do in writePrivateProfileString, and the Windows folder is created
// if needed before a key is stored.
bool writeProfileString(const char* section, const char* key, const char* value)
{
    return writePrivateProfileString(section, key, value, "win.ini");
}

} // namespace host
