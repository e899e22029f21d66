#pragma once
// qvstudio's commands on the talking character and picture files (run as the
// program's entry, the library initialised):
//   talk [--head ID] NAME ITEM...  opens container NAME and says the items
//                       (a 0 appended) with a voice-only talking character,
//                       or with one over the head animation ID on a headless
//                       stage, updating it on every idle pass of the host
//                       clock until the list is done; prints "clip ID MS",
//                       "cue N MS", "picture P MS" (each picture the head
//                       shows) and "done MS" in clock milliseconds
//   picture FILE W H OUT.png  reads picture FILE (a Windows path, or a name
//                       in the current folder) into a W x H 8-bit canvas
//                       through an identity table and writes its indices as
//                       an 8-bit grey PNG to the host path OUT.png; prints
//                       "unreadable" (exit status 1) when the reader emptied
//                       the path
// Both return the tool's exit status.
#include <cstdint>
#include <string>
#include <vector>

int qvstudioTalk(const std::string& name, int16_t headId, const std::vector<int16_t>& items);
int qvstudioPicture(const std::string& file, int32_t width, int32_t height, const std::string& out);
