#pragma once
// FluidSynth, loaded when a program first makes its music synthesizer rather
// than when it starts: with the libraries it needs (a dozen the rest of the
// program does not) every start would map and link it, and the loader's work
// comes before a program can take its ending signals.
#include <fluidsynth.h>

namespace host {

// The functions the music synthesizer calls, named as in FluidSynth.
#define QV_FLUIDSYNTH_FUNCTIONS(F)                                                                               \
    F(fluid_set_log_function)                                                                                    \
    F(new_fluid_settings)                                                                                        \
    F(delete_fluid_settings)                                                                                     \
    F(fluid_settings_setint)                                                                                     \
    F(fluid_settings_setnum)                                                                                     \
    F(new_fluid_synth)                                                                                           \
    F(delete_fluid_synth)                                                                                        \
    F(fluid_synth_count_audio_groups)                                                                            \
    F(fluid_synth_count_effects_groups)                                                                          \
    F(fluid_synth_count_midi_channels)                                                                           \
    F(fluid_synth_sfload)                                                                                        \
    F(fluid_synth_set_channel_type)                                                                              \
    F(fluid_synth_program_change)                                                                                \
    F(fluid_synth_bank_select)                                                                                   \
    F(fluid_synth_cc)                                                                                            \
    F(fluid_synth_noteon)                                                                                        \
    F(fluid_synth_noteoff)                                                                                       \
    F(fluid_synth_all_notes_off)                                                                                 \
    F(fluid_synth_process)

struct FluidsynthLibrary {
#define QV_FLUIDSYNTH_MEMBER(name) decltype(&::name) name = nullptr;
    QV_FLUIDSYNTH_FUNCTIONS(QV_FLUIDSYNTH_MEMBER)
#undef QV_FLUIDSYNTH_MEMBER
};

// The functions, the library loaded at the first call; null when it or a
// function is missing, and then no music plays.
const FluidsynthLibrary* fluidsynthLibrary();

} // namespace host
