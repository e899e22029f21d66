#pragma once
// SDL counts the users of each of its subsystems in plain variables, and
// the video's start and end change the events subsystem's count too. Only
// the display starts and ends SDL subsystems here, on its own thread, one
// at a time: a display thread left inside a start that never came back and
// a later display's would otherwise change the counts together. The sound
// shares none of it: it starts SDL's audio driver alone
// (host/audio/sdl/sdlaudio.h), so a sound call that hangs inside SDL holds
// nothing the display's start or end waits for.
//
// The first start also takes one reference of the events subsystem, kept
// to the process's end: no display's end ends it while SDL's audio thread
// may still post its device events there. It is taken on the display's
// thread, not the program's: the events' start connects to the session
// bus, which may not answer, and only the display's opening is waited for
// a bounded time.
#include <cstdint>

namespace host {

// SDL_InitSubSystem, one at a time with the others here.
int startSdlSubsystem(uint32_t flags);
// SDL_QuitSubSystem, one at a time with the others here.
void quitSdlSubsystem(uint32_t flags);

} // namespace host
