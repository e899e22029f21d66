#pragma once
// SDL's keys as the programs' virtual keys. SDL scancodes name the key's
// place on the keyboard, so a key's virtual key, and with it its scan code
// (host/ui/keyboard.h), stays the same whatever the desktop's layout. Only
// the letters follow the layout, as they did under Windows, so that a child
// finds the letter printed on the key.
namespace host {

// The virtual key of an SDL scancode and the key symbol the layout gives it
// (SDL_Keycode), 0 for keys the programs never saw. With Num Lock off the
// keypad's digits are the cursor keys, as on a PC.
int virtualKeyOfSdlKey(int scancode, int keycode, bool numLock);

} // namespace host
