#pragma once
// The audio mixer as the programs see it: mixer 0 with one destination, the
// wave-in line, which has one source, the microphone. Each line has a
// two-channel volume control from 0 to 65535. The microphone's control is
// this program's own capture gain, applied to the samples it records; its
// maximum, also its start value, is unity (the samples pass unchanged). The
// system's own mixer is never touched, so a level raised here ends with the
// program.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace host {

using HMIXER = uint32_t;

// Results.
constexpr uint32_t MMSYSERR_NOERROR = 0;
constexpr uint32_t MMSYSERR_BADDEVICEID = 2;
constexpr uint32_t MMSYSERR_INVALHANDLE = 5;
constexpr uint32_t MMSYSERR_INVALPARAM = 11;
constexpr uint32_t MIXERR_INVALLINE = 1024;
constexpr uint32_t MIXERR_INVALCONTROL = 1025;

// Line and control types.
constexpr uint32_t MIXERLINE_COMPONENTTYPE_DST_WAVEIN = 7;
constexpr uint32_t MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE = 0x1003;
constexpr uint32_t MIXERCONTROL_CONTROLTYPE_VOLUME = 0x50030001;
// A control whose channels all hold one value.
constexpr uint32_t MIXERCONTROL_CONTROLF_UNIFORM = 0x1;

struct MixerLine {
    uint32_t destination = 0;
    uint32_t source = 0;
    uint32_t lineId = 0;
    uint32_t componentType = 0;
    uint32_t channels = 0;
    // Sources of a destination line.
    uint32_t connections = 0;
};

struct MixerControl {
    uint32_t controlId = 0;
    uint32_t controlType = 0;
    uint32_t flags = 0;
    uint32_t minimum = 0;
    uint32_t maximum = 0;
};

uint32_t mixerGetNumDevs();
uint32_t mixerOpen(HMIXER& mixer, uint32_t id);
uint32_t mixerClose(HMIXER mixer);
// The destination line of a component type.
uint32_t mixerGetLineInfoByType(HMIXER mixer, uint32_t componentType, MixerLine& line);
// Source line source of destination line destination.
uint32_t mixerGetLineInfoBySource(HMIXER mixer, uint32_t destination, uint32_t source, MixerLine& line);
// A line's control of a type.
uint32_t mixerGetLineControlByType(HMIXER mixer, uint32_t lineId, uint32_t controlType, MixerControl& control);
// The values of the control's first values.size() channels (1 or 2).
uint32_t mixerGetControlDetails(HMIXER mixer, uint32_t controlId, std::vector<uint32_t>& values);
uint32_t mixerSetControlDetails(HMIXER mixer, uint32_t controlId, const std::vector<uint32_t>& values);

// The microphone's two channels, 0 to 65535.
std::array<uint32_t, 2> captureGain();
// Back to unity (tests; a new process starts there).
void resetCaptureGain();
// Applies the capture gain to mono samples of 8 or 16 bits, in place.
void applyCaptureGain(std::vector<uint8_t>& samples, size_t from, int bits);

} // namespace host
