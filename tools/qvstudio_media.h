#pragma once
// qvstudio's commands on the creative program's resource files and sounds
// (run as the program's entry, the library initialised):
//   open NAME...        the search path from the current folder and the CD
//                       path, then each container opened by its base name;
//                       prints "NAME HOSTPATH" of the file opened
//   play NAME ID...     opens container NAME and plays each WAVE id through
//                       the sound registry for owner 1, one after the other
//                       on the host clock; prints "ID START END" in clock
//                       milliseconds ("ID - -" for one that plays nothing)
// Both return the tool's exit status.
#include <string>
#include <vector>

int qvstudioOpen(const std::vector<std::string>& names);
int qvstudioPlay(const std::string& name, const std::vector<int>& ids);
