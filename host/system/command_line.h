#pragma once
// A Windows command line as its items: blanks and tabs separate, double
// quotes group (and are dropped). An unquoted first item may hold blanks, as
// Windows tries it: the shortest prefix ending at a blank (or at the end of
// the line) that names an existing file is the first item.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// isFile answers whether a candidate first item names an existing file;
// without one, or when no candidate does, the first item ends at the first
// blank.
std::vector<std::string> splitCommandLine(std::string_view line,
                                          const std::function<bool(const std::string&)>& isFile = {});

// The running program's command line as Windows gives it (GetCommandLine):
// the program's own path in Windows form, quoted (its file name alone when
// no mapped drive holds it), then a blank and the arguments startProcess
// left when there are any.
std::string getCommandLine();

} // namespace host
