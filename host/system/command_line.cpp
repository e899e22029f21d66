/*
 * Cuts a command line into items and builds the running program's own line. Splitting first tries
 * an unquoted start as a file path with blanks, asking the caller's predicate about ever longer
 * prefixes; the rest goes through the plain blank-and-quote rule. Building joins the program's
 * quoted path and its stored arguments, and does not use the splitting half.
 */
#include "host/system/command_line.h"

#include <filesystem>

#include "host/system/paths.h"
#include "host/system/program_resources.h"
#include "host/system/settings.h"

namespace host {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The items of line from position i on, by the plain rule.
void splitItems(std::string_view line, std::size_t i, std::vector<std::string>& items)
{
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i]))
            ++i;
        if (i >= line.size())
            break;
        std::string item;
        bool quoted = false;
        // A quote only toggles grouping, so it may stand inside an item: a"b c"d gives ab cd. An
        // unclosed quote runs to the end of the line.
        for (; i < line.size() && (quoted || !isBlank(line[i])); ++i) {
            if (line[i] == '"')
                quoted = !quoted;
            else
                item += line[i];
        }
        items.push_back(std::move(item));
    }
}

} // namespace

std::vector<std::string> splitCommandLine(std::string_view line, const std::function<bool(const std::string&)>& isFile)
{
    std::vector<std::string> items;
    std::size_t start = 0;
    while (start < line.size() && isBlank(line[start]))
        ++start;
    // For C:\My App\run.exe /x the predicate sees C:\My, then C:\My App\run.exe; if it accepts the
    // second, /x is left for splitItems.
    if (isFile && start < line.size() && line[start] != '"') {
        // Candidates end at each blank and at the end; a quote ends the search.
        for (std::size_t end = start + 1; end <= line.size(); ++end) {
            if (end < line.size() && line[end] == '"')
                break;
            if (end < line.size() && !isBlank(line[end]))
                continue;
            // In a run of blanks only the first ends a candidate, so no candidate has a trailing
            // blank.
            if (end > start && isBlank(line[end - 1]))
                continue;
            const std::string candidate(line.substr(start, end - start));
            if (isFile(candidate)) {
                items.push_back(candidate);
                splitItems(line, end, items);
                return items;
            }
        }
    }
    splitItems(line, start, items);
    return items;
}

std::string getCommandLine()
{
    const std::string file = runningProgramFile();
    std::string program = std::filesystem::path(file).filename().string();
    if (std::optional<std::string> windows = paths().toWindows(file))
        program = *windows;
    std::string line = "\"" + program + "\"";
    if (!programArguments().empty())
        line += " " + programArguments();
    return line;
}

} // namespace host
