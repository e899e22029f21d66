#pragma once
// How many wave devices the system has, as the programs ask before they
// play or record (waveOutGetNumDevs, waveInGetNumDevs).
//
// Host setting read here:
//   wave-devices   none | out | in | out+in   (default: what the back-ends
//                                              report; headless: both)
// The setting lets a run stand for a machine without a sound card or
// without a microphone; it changes the answer only, not the devices.
#include <cstdint>

namespace host {

uint32_t waveOutGetNumDevs();
uint32_t waveInGetNumDevs();

} // namespace host
