#pragma once
// What start-up hands the program's own classes that keep program-wide
// defaults: the cursors of the frame-notifying animation and the character,
// the picture loader of the animation actions, the sound action's loader,
// the selection list's font loader and the keyboard input's stage. The
// classes read them from here.
#include <cstdint>

class OMCursor;
class OMIStream;
class OMTrinketWorld;

struct StartupDefaults {
    OMCursor* animationCursor = nullptr;
    OMCursor* animationDownCursor = nullptr;
    OMCursor* characterCursor = nullptr;
    OMCursor* characterDownCursor = nullptr;
    OMIStream* (*actionPictureLoader)(int16_t number) = nullptr;
    OMIStream* (*soundActionLoader)(int16_t number, int32_t unused) = nullptr;
    OMIStream* (*selListFontLoader)(int16_t number) = nullptr;
    OMTrinketWorld* keyboardStage = nullptr;
};

StartupDefaults& startupDefaults();
