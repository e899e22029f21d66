#pragma once
// SDL counts the users of each of its subsystems in plain variables, the
// events subsystem's shared by the video and the sound (each starts it with
// its own): a start or an end on the display thread and an end on a sound
// call's thread at once would change them together, and both could end the
// events subsystem. The display's starts and ends and the sound's ends are
// made here, one at a time. The sound's start is not: it may never come back
// (a sound server that takes the connection and never answers), and the
// display's start and end would then wait behind it for good.
#include <cstdint>

namespace host {

// SDL_InitSubSystem, one at a time with the others here.
int startSdlSubsystem(uint32_t flags);
// SDL_QuitSubSystem, one at a time with the others here.
void quitSdlSubsystem(uint32_t flags);

} // namespace host
