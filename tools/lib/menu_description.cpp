/*
 * Compiles a menu written as text into the binary menu template. parseMenuDescription() reads it
 * line by line into a tree of MenuEntry, using a stack of open levels, and writeMenuTemplate()
 * walks that tree depth first through writeLevel(). compileMenuResource() joins the two for a MENU
 * resource whose file name ends in .mnu, and leaves other resources as they are.
 */
#include "tools/lib/menu_description.h"

#include <cctype>
#include <cstdlib>
#include <optional>

#include "tools/lib/byte_fields.h"
#include "tools/lib/dialog_template_writer.h"

namespace tools {

namespace {

// These two bits come from the shape of the tree: writeLevel() sets them, and readFlags() cannot,
// as kFlags does not hold them.
constexpr uint16_t kPopup = 0x10;
constexpr uint16_t kEnd = 0x80;

struct Flag {
    const char* word;
    uint16_t value;
};
constexpr Flag kFlags[] = {
    {"GRAYED", 0x01}, {"INACTIVE", 0x02}, {"CHECKED", 0x08}, {"MENUBARBREAK", 0x20}, {"MENUBREAK", 0x40},
};

std::string upper(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// The comma-separated fields of a statement; a field in quotes comes back
// unquoted with quoted set.
struct Field {
    std::string text;
    bool quoted = false;
};

bool splitFields(std::string_view rest, std::vector<Field>& fields, std::string& why)
{
    fields.clear();
    size_t i = 0;
    while (true) {
        while (i < rest.size() && std::isspace(static_cast<unsigned char>(rest[i])))
            ++i;
        // A trailing comma ends here too and adds no field, while two commas in a row do give an
        // empty one.
        if (i >= rest.size())
            return true;
        Field f;
        if (rest[i] == '"') {
            f.quoted = true;
            bool closed = false;
            for (++i; i < rest.size();) {
                const char c = rest[i++];
                // A doubled quote stands for one quote and does not end the text. Below, \t
                // becomes a tab, and a backslash before another character gives that character.
                if (c == '"' && i < rest.size() && rest[i] == '"') {
                    f.text += '"';
                    ++i;
                } else if (c == '"') {
                    closed = true;
                    break;
                } else if (c == '\\' && i < rest.size()) {
                    const char e = rest[i++];
                    f.text += e == 't' ? '\t' : e;
                } else {
                    f.text += c;
                }
            }
            if (!closed) {
                why = "text without its closing quote";
                return false;
            }
        } else {
            const size_t end = rest.find(',', i);
            f.text = std::string(trim(rest.substr(i, end == std::string_view::npos ? end : end - i)));
            i = end == std::string_view::npos ? rest.size() : end;
        }
        fields.push_back(std::move(f));
        while (i < rest.size() && std::isspace(static_cast<unsigned char>(rest[i])))
            ++i;
        if (i < rest.size()) {
            if (rest[i] != ',') {
                why = "a comma between fields";
                return false;
            }
            ++i;
        }
    }
}

bool readFlags(const std::vector<Field>& fields, size_t from, uint16_t& options, std::string& why)
{
    // from skips the text and, for an item, its id. The values are combined: GRAYED, CHECKED gives
    // 0x01 | 0x08 = 0x09.
    for (size_t i = from; i < fields.size(); ++i) {
        const std::string word = upper(fields[i].text);
        bool known = false;
        for (const Flag& f : kFlags) {
            if (!fields[i].quoted && word == f.word) {
                options |= f.value;
                known = true;
            }
        }
        if (!known) {
            why = "unknown option " + fields[i].text;
            return false;
        }
    }
    return true;
}

void writeLevel(const std::vector<MenuEntry>& entries, std::vector<uint8_t>& out)
{
    // A level is ended only by the kEnd bit on its last item, so one without items could not be
    // ended and whatever follows would be read as part of it. A single separator carries the bit
    // instead.
    if (entries.empty()) {
        MenuEntry separator;
        separator.separator = true;
        writeLevel({separator}, out);
        return;
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        const MenuEntry& e = entries[i];
        const uint16_t last = i + 1 == entries.size() ? kEnd : 0;
        // The last entry of a level, if a popup, gets 0x10 | 0x80 = 0x90. A popup has no id word,
        // and its items follow straight after its text.
        appendLE16(out, e.options | (e.popup ? kPopup : 0) | last);
        if (!e.popup)
            appendLE16(out, e.separator ? 0 : e.id);
        for (char16_t unit : utf16FromUtf8(e.separator ? std::string() : e.text))
            appendLE16(out, unit);
        appendLE16(out, 0);
        if (e.popup)
            writeLevel(e.items, out);
    }
}

} // namespace

bool parseMenuDescription(std::string_view text, std::vector<MenuEntry>& entries, std::string& error)
{
    entries.clear();
    // The levels being filled: the top, then each open popup's items.
    std::vector<std::vector<MenuEntry>*> levels{&entries};
    bool expectBegin = false;
    bool first = true;
    size_t lineNumber = 0;
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(lineNumber) + ": " + why;
        return false;
    };
    while (!text.empty()) {
        const size_t end = text.find('\n');
        // The trim also takes the '\r' of Windows line ends. Blank and comment lines are counted,
        // so that the number in an error fits the text.
        const std::string_view line = trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++lineNumber;
        if (line.empty() || line[0] == '#')
            continue;
        size_t wordEnd = 0;
        while (wordEnd < line.size() && !std::isspace(static_cast<unsigned char>(line[wordEnd])) &&
               line[wordEnd] != '"' && line[wordEnd] != ',')
            ++wordEnd;
        const std::string keyword = upper(line.substr(0, wordEnd));
        std::vector<Field> fields;
        std::string why;
        if (!splitFields(line.substr(wordEnd), fields, why))
            return fail(why);
        const bool wasFirst = first;
        first = false;
        // A bare MENU is accepted only as the first statement, though comments may precede it;
        // later it ends as an unknown statement.
        if (keyword == "MENU" && wasFirst && fields.empty())
            continue;
        if (keyword == "BEGIN" || keyword == "{") {
            if (!expectBegin)
                return fail("BEGIN without a POPUP");
            expectBegin = false;
            // back() is the popup just added, since nothing but BEGIN is let through after a
            // POPUP.
            levels.push_back(&levels.back()->back().items);
            continue;
        }
        if (expectBegin)
            return fail("BEGIN after a POPUP");
        if (keyword == "END" || keyword == "}") {
            if (levels.size() < 2)
                return fail("END without a BEGIN");
            levels.pop_back();
            continue;
        }
        MenuEntry entry;
        if (keyword == "POPUP") {
            if (fields.empty() || !fields[0].quoted)
                return fail("POPUP \"text\"");
            entry.popup = true;
            entry.text = fields[0].text;
            if (!readFlags(fields, 1, entry.options, why))
                return fail(why);
            expectBegin = true;
        } else if (keyword == "MENUITEM" && fields.size() == 1 && !fields[0].quoted &&
                   upper(fields[0].text) == "SEPARATOR") {
            // Only the unquoted word comes here: MENUITEM "SEPARATOR", 7 is an ordinary item with
            // that text.
            entry.separator = true;
        } else if (keyword == "MENUITEM") {
            if (fields.size() < 2 || !fields[0].quoted)
                return fail("MENUITEM \"text\", id");
            char* stop = nullptr;
            // Base 0 takes 0x10 as 16 and 010 as 8. The check of *stop refuses trailing characters
            // such as 12a, and the empty text is checked by itself because there *stop is zero as
            // well.
            const long id = std::strtol(fields[1].text.c_str(), &stop, 0);
            if (fields[1].quoted || fields[1].text.empty() || *stop || id < 0 || id > 0xFFFF)
                return fail("an id from 0 to 65535");
            entry.text = fields[0].text;
            entry.id = uint16_t(id);
            if (!readFlags(fields, 2, entry.options, why))
                return fail(why);
        } else {
            return fail("unknown statement " + keyword);
        }
        levels.back()->push_back(std::move(entry));
    }
    if (expectBegin)
        return fail("a POPUP without its items");
    if (levels.size() > 1)
        return fail("END missing");
    if (entries.empty())
        return fail("a menu with no items");
    return true;
}

std::vector<uint8_t> writeMenuTemplate(const std::vector<MenuEntry>& entries)
{
    std::vector<uint8_t> out;
    // The template's header: version 0, then 0 further header bytes before the first item.
    appendLE16(out, 0);
    appendLE16(out, 0);
    writeLevel(entries, out);
    return out;
}

} // namespace tools

namespace tools {

bool compileMenuResource(const std::string& file, ContainerResource& resource, std::string& error)
{
    // The ending is compared in either case and needs a name before it. A resource that does not
    // match returns true untouched, and one that fails to parse keeps its text in data.
    const bool mnu = file.size() > 4 && upper(file.substr(file.size() - 4)) == ".MNU";
    if (upper(resource.type) != "MENU" || !mnu)
        return true;
    std::vector<MenuEntry> entries;
    const std::string text(resource.data.begin(), resource.data.end());
    if (!parseMenuDescription(text, entries, error)) {
        error = file + ": " + error;
        return false;
    }
    resource.data = writeMenuTemplate(entries);
    return true;
}

} // namespace tools
