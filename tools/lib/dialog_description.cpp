/*
 * Reads the text description of a dialog line by line into a DialogResource that the template
 * writer can turn into bytes. Each line is cut into a keyword and comma-separated arguments, and a
 * Statement then checks and converts those arguments by position. The dialog statement has to come
 * first, because the font rules depend on whether it is extended. The first problem ends the
 * reading: the low-level checks leave a reason in a shared string, and the main loop puts the line
 * number and keyword before it.
 */
#include "tools/lib/dialog_description.h"

#include <cctype>
#include <cstdlib>
#include <limits>
#include <optional>
#include <vector>

namespace tools {

namespace {

// The values are those of the Windows headers. WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME
// together.
constexpr uint32_t WS_POPUP = 0x80000000;
constexpr uint32_t WS_CHILD = 0x40000000;
constexpr uint32_t WS_VISIBLE = 0x10000000;
constexpr uint32_t WS_CAPTION = 0x00C00000;
constexpr uint32_t WS_SYSMENU = 0x00080000;
constexpr uint32_t WS_GROUP = 0x00020000;
constexpr uint32_t WS_TABSTOP = 0x00010000;
constexpr uint32_t DS_MODALFRAME = 0x80;

struct NamedValue {
    const char* name;
    uint32_t value;
};

// Names are compared with the upper-case form of the word, so entries must be in upper case.
// Several names share a value, such as WS_GROUP and WS_MINIMIZEBOX, and the window's kind decides
// the meaning. The low BS_ and SS_ values are types and not flags: BS_DEFPUSHBUTTON | BS_CHECKBOX
// is 0x3, which is BS_AUTOCHECKBOX. Styles without an entry, such as those of edit fields, have to
// be given as numbers.
constexpr NamedValue kStyleNames[] = {
    {"WS_OVERLAPPED", 0x00000000}, {"WS_POPUP", 0x80000000},     {"WS_CHILD", 0x40000000},
    {"WS_MINIMIZE", 0x20000000},   {"WS_VISIBLE", 0x10000000},   {"WS_DISABLED", 0x08000000},
    {"WS_CLIPSIBLINGS", 0x04000000}, {"WS_CLIPCHILDREN", 0x02000000}, {"WS_MAXIMIZE", 0x01000000},
    {"WS_CAPTION", 0x00C00000},    {"WS_BORDER", 0x00800000},    {"WS_DLGFRAME", 0x00400000},
    {"WS_VSCROLL", 0x00200000},    {"WS_HSCROLL", 0x00100000},   {"WS_SYSMENU", 0x00080000},
    {"WS_THICKFRAME", 0x00040000}, {"WS_GROUP", 0x00020000},     {"WS_TABSTOP", 0x00010000},
    {"WS_MINIMIZEBOX", 0x00020000}, {"WS_MAXIMIZEBOX", 0x00010000},
    {"DS_ABSALIGN", 0x01},         {"DS_SYSMODAL", 0x02},        {"DS_LOCALEDIT", 0x20},
    {"DS_SETFONT", 0x40},          {"DS_MODALFRAME", 0x80},      {"DS_NOIDLEMSG", 0x100},
    {"DS_SETFOREGROUND", 0x200},   {"DS_3DLOOK", 0x04},          {"DS_FIXEDSYS", 0x08},
    {"DS_NOFAILCREATE", 0x10},     {"DS_CONTROL", 0x400},        {"DS_CENTER", 0x800},
    {"DS_CENTERMOUSE", 0x1000},    {"DS_CONTEXTHELP", 0x2000},   {"DS_SHELLFONT", 0x48},
    {"BS_PUSHBUTTON", 0x0},        {"BS_DEFPUSHBUTTON", 0x1},    {"BS_CHECKBOX", 0x2},
    {"BS_AUTOCHECKBOX", 0x3},      {"BS_RADIOBUTTON", 0x4},      {"BS_3STATE", 0x5},
    {"BS_AUTO3STATE", 0x6},        {"BS_GROUPBOX", 0x7},         {"BS_USERBUTTON", 0x8},
    {"BS_AUTORADIOBUTTON", 0x9},   {"BS_OWNERDRAW", 0xB},        {"BS_LEFTTEXT", 0x20},
    {"BS_LEFT", 0x100},            {"BS_RIGHT", 0x200},          {"BS_CENTER", 0x300},
    {"BS_TOP", 0x400},             {"BS_BOTTOM", 0x800},         {"BS_VCENTER", 0xC00},
    {"BS_MULTILINE", 0x2000},      {"BS_NOTIFY", 0x4000},        {"BS_FLAT", 0x8000},
    {"SS_LEFT", 0x0},              {"SS_CENTER", 0x1},           {"SS_RIGHT", 0x2},
    {"SS_ICON", 0x3},              {"SS_BLACKRECT", 0x4},        {"SS_GRAYRECT", 0x5},
    {"SS_WHITERECT", 0x6},         {"SS_BLACKFRAME", 0x7},       {"SS_GRAYFRAME", 0x8},
    {"SS_WHITEFRAME", 0x9},        {"SS_SIMPLE", 0xB},           {"SS_LEFTNOWORDWRAP", 0xC},
    {"SS_BITMAP", 0xE},            {"SS_NOPREFIX", 0x80},        {"SS_CENTERIMAGE", 0x200},
    {"SS_SUNKEN", 0x1000},
    {"WS_EX_DLGMODALFRAME", 0x1},  {"WS_EX_NOPARENTNOTIFY", 0x4}, {"WS_EX_TOPMOST", 0x8},
    {"WS_EX_TRANSPARENT", 0x20},   {"WS_EX_TOOLWINDOW", 0x80},   {"WS_EX_WINDOWEDGE", 0x100},
    {"WS_EX_CLIENTEDGE", 0x200},   {"WS_EX_CONTEXTHELP", 0x400}, {"WS_EX_STATICEDGE", 0x20000},
};

// The words that may stand unquoted as the class of a CONTROL statement.
constexpr NamedValue kClassNames[] = {
    {"BUTTON", kClassButton},       {"EDIT", kClassEdit},           {"STATIC", kClassStatic},
    {"LISTBOX", kClassListBox},     {"SCROLLBAR", kClassScrollBar}, {"COMBOBOX", kClassComboBox},
};

// What a control keyword stands for: its window class and the styles it starts with, to which the
// line's own styles are added.
struct ControlKind {
    const char* keyword;
    uint16_t windowClass;
    uint32_t style;
};

// Keywords are in upper case, as the parser compares them. CONTROL has no entry, since it names
// its class and styles itself; the parser handles it as the case without a kind.
constexpr ControlKind kControlKinds[] = {
    {"PUSHBUTTON", kClassButton, 0x0 | WS_TABSTOP},
    {"DEFPUSHBUTTON", kClassButton, 0x1 | WS_TABSTOP},
    {"CHECKBOX", kClassButton, 0x2 | WS_TABSTOP},
    {"AUTOCHECKBOX", kClassButton, 0x3 | WS_TABSTOP},
    {"RADIOBUTTON", kClassButton, 0x4},
    {"AUTORADIOBUTTON", kClassButton, 0x9},
    {"GROUPBOX", kClassButton, 0x7},
    {"LTEXT", kClassStatic, 0x0 | WS_GROUP},
    {"CTEXT", kClassStatic, 0x1 | WS_GROUP},
    {"RTEXT", kClassStatic, 0x2 | WS_GROUP},
};

// A piece of an argument: a quoted text, a bar, or, with both flags false, a bare word such as a
// number or style name. Keeping isString apart lets "5" in quotes be a text while 5 is a number.
struct Token {
    bool isString = false;
    bool isBar = false;
    std::string text;
};
using Argument = std::vector<Token>;

std::string upper(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Tells where a bare word ends. The cast is needed because isspace is undefined for negative char
// values.
bool isWordChar(char c)
{
    return !std::isspace(static_cast<unsigned char>(c)) && c != ',' && c != '|' && c != '"';
}

// Splits the rest of a line into comma-separated arguments.
bool splitArguments(std::string_view line, std::vector<Argument>& args, std::string& why)
{
    // Starts with one empty argument so that back() is valid from the first token on. Each comma
    // opens another, so "1,,2" gives three arguments with the middle one empty, which the later
    // checks refuse.
    args.assign(1, Argument());
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        // Whitespace only separates tokens; this also drops the carriage return of a line that
        // ends in CRLF.
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == ',') {
            args.emplace_back();
            ++i;
        } else if (c == '|') {
            args.back().push_back(Token{false, true, "|"});
            ++i;
        } else if (c == '"') {
            Token t;
            t.isString = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char d = line[i++];
                if (d == '"') {
                    // Two quotes in a row stand for one quote inside the text, so "a""b" reads as
                    // a"b; a single one closes it.
                    if (i < line.size() && line[i] == '"') {
                        t.text += '"';
                        ++i;
                        continue;
                    }
                    closed = true;
                    break;
                }
                // A backslash that is the last character of the line has nothing to escape and is
                // kept, but the text is then unclosed and refused below.
                if (d == '\\' && i < line.size()) {
                    const char e = line[i++];
                    switch (e) {
                    case 'n': t.text += '\n'; break;
                    case 'r': t.text += '\r'; break;
                    case 't': t.text += '\t'; break;
                    case '\\': t.text += '\\'; break;
                    case '"': t.text += '"'; break;
                    default:
                        why = std::string("unknown escape \\") + e;
                        return false;
                    }
                    continue;
                }
                t.text += d;
            }
            if (!closed) {
                why = "text without its closing quote";
                return false;
            }
            args.back().push_back(std::move(t));
        } else {
            // Takes at least one character, as the branches above have handled every character
            // that cannot be in a word, so the outer loop moves on.
            Token t;
            while (i < line.size() && isWordChar(line[i]))
                t.text += line[i++];
            args.back().push_back(std::move(t));
        }
    }
    // Nothing after the keyword means no arguments, not one empty argument; otherwise count()
    // would be 1 for a bare keyword.
    if (args.size() == 1 && args[0].empty())
        args.clear();
    return true;
}

// Gives no value unless the whole word is a number, which is how callers tell numbers from names.
// Base 0 reads 0x10 as 16, and a leading 0 as octal, so 010 is 8. A value too large for 64 bits
// comes back as the nearest limit, which lies outside the ranges that integer is called with.
std::optional<int64_t> number(std::string_view word)
{
    if (word.empty())
        return std::nullopt;
    const std::string s(word);
    char* end = nullptr;
    const long long v = std::strtoll(s.c_str(), &end, 0);
    if (!end || *end != '\0')
        return std::nullopt;
    return int64_t(v);
}

// The arguments of one line, read by position from 0. A reader that fails returns false and leaves
// its reason in the caller's string, so calls can be chained with && and the first failure is the
// one reported. The string is held by reference and must outlive the object.
class Statement {
public:
    Statement(std::vector<Argument> args, std::string& why) : args_(std::move(args)), why_(why) {}

    size_t count() const { return args_.size(); }

    // Returns false so that a caller can set the reason and leave in one return statement.
    bool wrong(const std::string& reason)
    {
        why_ = reason;
        return false;
    }

    // Needs exactly one token, so two quoted texts side by side without a comma are refused and
    // not joined.
    bool text(size_t i, std::string& out)
    {
        if (i >= args_.size() || args_[i].size() != 1 || !args_[i][0].isString)
            return fail(i, "a text in quotes");
        out = args_[i][0].text;
        return true;
    }

    // Both limits are allowed values. The output is set only on success.
    bool integer(size_t i, int64_t low, int64_t high, int64_t& out)
    {
        if (i >= args_.size() || args_[i].size() != 1 || args_[i][0].isString || args_[i][0].isBar)
            return fail(i, "a number");
        const auto v = number(args_[i][0].text);
        if (!v || *v < low || *v > high)
            return fail(i, "a number from " + std::to_string(low) + " to " + std::to_string(high));
        out = *v;
        return true;
    }

    // Positions and sizes are 16-bit signed in the template, so -32768 to 32767 is accepted and
    // the cast loses nothing.
    bool coordinate(size_t i, int16_t& out)
    {
        int64_t v = 0;
        if (!integer(i, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max(), v))
            return false;
        out = int16_t(v);
        return true;
    }

    // Replaces the output and does not add to it, so a STYLE statement drops the dialog's default
    // styles. Values and bars must alternate: WS_VSCROLL | 4 gives 0x00200004.
    bool styles(size_t i, uint32_t& out)
    {
        out = 0;
        if (i >= args_.size() || args_[i].empty())
            return fail(i, "styles");
        bool wantValue = true;
        for (const Token& t : args_[i]) {
            // wantValue is true where a value is due and false where a bar is due. This refuses a
            // leading bar, two bars in a row and two values without a bar.
            if (t.isString || t.isBar != !wantValue)
                return fail(i, "styles joined with |");
            wantValue = !wantValue;
            if (t.isBar)
                continue;
            // Numbers are tried first; no style name starts with a digit or a sign, so none can be
            // mistaken for one.
            if (const auto v = number(t.text)) {
                out |= uint32_t(*v);
                continue;
            }
            bool known = false;
            for (const NamedValue& n : kStyleNames) {
                if (upper(t.text) == n.name) {
                    out |= n.value;
                    known = true;
                    break;
                }
            }
            if (!known) {
                why_ = "unknown style " + t.text;
                return false;
            }
        }
        // Still waiting for a value here means that the argument ended in a bar.
        if (wantValue)
            return fail(i, "a style after |");
        return true;
    }

    // A quoted text goes to text and a number from 0 to 65535 to ordinal, the field the template
    // writer looks at first.
    bool nameOrOrdinal(size_t i, DialogNameOrOrdinal& out)
    {
        if (i < args_.size() && args_[i].size() == 1 && args_[i][0].isString) {
            out.text = args_[i][0].text;
            return true;
        }
        int64_t v = 0;
        // Overwrites the reason integer left, which would name only a number although a text is
        // accepted too.
        if (!integer(i, 0, 0xFFFF, v))
            return fail(i, "a text in quotes or a number");
        out.ordinal = uint16_t(v);
        return true;
    }

    bool windowClass(size_t i, DialogNameOrOrdinal& out)
    {
        // Only a bare word that is not a number is looked up among the class names. A quoted
        // "BUTTON" is kept as a name, and a number is taken as the atom itself.
        if (i < args_.size() && args_[i].size() == 1 && !args_[i][0].isString && !args_[i][0].isBar &&
            !number(args_[i][0].text)) {
            for (const NamedValue& n : kClassNames) {
                if (upper(args_[i][0].text) == n.name) {
                    out.ordinal = uint16_t(n.value);
                    return true;
                }
            }
            why_ = "unknown control class " + args_[i][0].text;
            return false;
        }
        return nameOrOrdinal(i, out);
    }

private:
    // Counts arguments from 1 in the message, so index 2 is reported as argument 3.
    bool fail(size_t i, const std::string& expected)
    {
        why_ = "argument " + std::to_string(i + 1) + ": expected " + expected;
        return false;
    }

    std::vector<Argument> args_;
    std::string& why_;
};

// Reads both control layouts with next as the index of the argument to read. A kind means a named
// control, whose class comes from the table; null means CONTROL, where class and styles stand
// between id and x. For example LTEXT "Name", 5, 7, 9, 40, 8 has id 5 at index 1, x to cy at 2 to
// 5, and ends with style 0x50020000: WS_GROUP, WS_CHILD and WS_VISIBLE.
bool readControl(const ControlKind* kind, Statement& s, DialogControl& c)
{
    size_t next = 0;
    if (kind) {
        // The counts are checked first, so from here on only the optional arguments need a test
        // against count().
        if (s.count() < 6 || s.count() > 8)
            return s.wrong("expected \"text\", id, x, y, cx, cy[, styles[, exstyles]]");
        if (!s.text(0, c.title.text))
            return false;
        c.windowClass.ordinal = kind->windowClass;
        c.style = kind->style;
        next = 1;
    } else {
        if (s.count() < 8 || s.count() > 9)
            return s.wrong("expected text, id, class, styles, x, y, cx, cy[, exstyles]");
        if (!s.nameOrOrdinal(0, c.title))
            return false;
        next = 1;
    }
    int64_t id = 0;
    // Takes signed and unsigned spellings of a 32-bit id: -1 and 0xFFFFFFFF both become
    // 0xFFFFFFFF. A plain template keeps only the low 16 bits when it is written.
    if (!s.integer(next, -0x80000000LL, 0xFFFFFFFFLL, id))
        return false;
    c.id = uint32_t(id);
    ++next;
    if (!kind) {
        if (!s.windowClass(next, c.windowClass) || !s.styles(next + 1, c.style))
            return false;
        next += 2;
    }
    if (!s.coordinate(next, c.x) || !s.coordinate(next + 1, c.y) || !s.coordinate(next + 2, c.cx) ||
        !s.coordinate(next + 3, c.cy))
        return false;
    next += 4;
    // The line's styles are joined to those of the kind, so they can add bits but not clear any.
    // Reading them moves next on to the extended styles; for CONTROL it is already there.
    if (kind && next < s.count()) {
        uint32_t more = 0;
        if (!s.styles(next++, more))
            return false;
        c.style |= more;
    }
    if (next < s.count() && !s.styles(next, c.exStyle))
        return false;
    // Comes last, after the calls that replace c.style, so that the two bits hold even if a
    // CONTROL line leaves them out.
    c.style |= WS_CHILD | WS_VISIBLE;
    return true;
}

} // namespace

bool parseDialogDescription(std::string_view text, DialogResource& dialog, std::string& error)
{
    // Clears what an earlier use left in dialog. After a failure it holds whatever was read before
    // the bad line.
    dialog = DialogResource();
    dialog.style = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    bool haveHeader = false;
    int lineNumber = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++lineNumber;
        // Also strips the carriage return of an otherwise empty CRLF line, so that it counts as
        // blank.
        while (!line.empty() && std::isspace(static_cast<unsigned char>(line.front())))
            line.remove_prefix(1);
        if (line.empty() || line.front() == '#')
            continue;
        size_t wordEnd = 0;
        // The keyword ends at the first blank, comma, bar or quote, so CAPTION"x" reads the same
        // as CAPTION "x".
        while (wordEnd < line.size() && isWordChar(line[wordEnd]))
            ++wordEnd;
        const std::string keyword = upper(line.substr(0, wordEnd));

        // Shared by the splitter and the Statement; declared before s, which keeps a reference to
        // it.
        std::string why;
        std::vector<Argument> args;
        bool ok = splitArguments(line.substr(wordEnd), args, why);
        Statement s(std::move(args), why);
        const auto fail = [&](const std::string& reason) {
            error = "line " + std::to_string(lineNumber) + ": " + keyword + ": " + reason;
            return false;
        };
        if (!ok)
            return fail(why);

        if (keyword == "DIALOG" || keyword == "DIALOGEX") {
            if (haveHeader)
                return fail("a second dialog");
            haveHeader = true;
            dialog.extended = keyword == "DIALOGEX";
            if (s.count() != 4)
                return fail("expected x, y, cx, cy");
            ok = s.coordinate(0, dialog.x) && s.coordinate(1, dialog.y) && s.coordinate(2, dialog.cx) &&
                 s.coordinate(3, dialog.cy);
        } else if (!haveHeader) {
            return fail("the description must start with DIALOG or DIALOGEX");
        } else if (keyword == "STYLE") {
            // The count is tested after the read: a missing argument gets the reader's own reason,
            // while an extra one leaves why empty and is reported as unexpected arguments. The
            // one-argument statements below work the same way.
            ok = s.styles(0, dialog.style) && s.count() == 1;
        } else if (keyword == "EXSTYLE") {
            ok = s.styles(0, dialog.exStyle) && s.count() == 1;
        } else if (keyword == "CAPTION") {
            ok = s.text(0, dialog.title) && s.count() == 1;
        } else if (keyword == "CLASS") {
            ok = s.nameOrOrdinal(0, dialog.windowClass) && s.count() == 1;
        } else if (keyword == "MENU") {
            ok = s.nameOrOrdinal(0, dialog.menu) && s.count() == 1;
        } else if (keyword == "FONT") {
            DialogFont font;
            int64_t points = 0;
            // An extended dialog may also give weight, italic and charset, for which a plain
            // template has no fields.
            const size_t most = dialog.extended ? 5 : 2;
            if (s.count() < 2 || s.count() > most)
                return fail(dialog.extended ? "expected points, \"face\"[, weight, italic, charset]"
                                            : "expected points, \"face\"");
            ok = s.integer(0, 0, 0x7FFF, points) && s.text(1, font.face);
            int64_t v = 0;
            // The inner assignment turns ok false on a bad value, which skips the later fields. An
            // optional value that is not given keeps the default of DialogFont.
            if (ok && s.count() > 2 && (ok = s.integer(2, 0, 0xFFFF, v)))
                font.weight = uint16_t(v);
            if (ok && s.count() > 3 && (ok = s.integer(3, 0, 1, v)))
                font.italic = v != 0;
            if (ok && s.count() > 4 && (ok = s.integer(4, 0, 0xFF, v)))
                font.charset = uint8_t(v);
            font.pointSize = int16_t(points);
            dialog.font = font;
        } else {
            const ControlKind* kind = nullptr;
            for (const ControlKind& k : kControlKinds) {
                if (keyword == k.keyword)
                    kind = &k;
            }
            if (!kind && keyword != "CONTROL")
                return fail("unknown statement");
            DialogControl control;
            ok = readControl(kind, s, control);
            // Controls are kept in the order of their lines, which Windows uses as the tab order.
            if (ok)
                dialog.controls.push_back(std::move(control));
        }
        if (!ok)
            return fail(why.empty() ? "unexpected arguments" : why);
    }
    // Reached for a text that is empty or holds only blank and comment lines; any other statement
    // before the header has already failed.
    if (!haveHeader) {
        error = "no DIALOG or DIALOGEX statement";
        return false;
    }
    return true;
}

} // namespace tools
