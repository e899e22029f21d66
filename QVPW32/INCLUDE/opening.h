#pragma once
// OPENING: the screens that are not play, and what follows each. The
// opening slide show (the program's first screen), the sign-in step that
// loads the child's record, the introduction to the map for a new child,
// and the closing sequence: two closing slide shows, the credits and the
// certificate with the child's name, printed at once. All share one set of
// handlers and one screen preparation.
#include <cstdint>

// The screens' ids (background picture and palette; slides and animated
// objects are the ASEQ ids that follow).
constexpr int16_t kOpeningScreen = 30300;
constexpr int16_t kIntroScreen = 10400;
constexpr int16_t kClosingScreen = 31000;
constexpr int16_t kClosingScreen2 = 31400;
constexpr int16_t kCreditsScreen = 32000;
constexpr int16_t kCertificateScreen = 13999;
constexpr int16_t kCertificateFont = 1036;
// Colour and place of the child's name on the certificate.
constexpr int16_t kCertificateNameColour = 22;
constexpr int16_t kCertificateNameX = 320;
constexpr int16_t kCertificateNameY = 275;

// The introduction's timed sounds: (frame count, WAVE id).
constexpr int kMenuIntroSounds = 13;
extern const int16_t menuIntSnd[kMenuIntroSounds][2];

// 1 when the child signed in is new (no record) or starts from the
// pre-assessment's levels: the introduction plays and the map's host walks in.
extern int16_t gMenuIntrMovie;
// The certificate's name font (-1: none held).
extern int16_t gFont36;
// Where the closing sequence was started: 0 the map, 1 a gateway.
extern int16_t gCameToParadeFrom;
// How the map was entered: 0 from the introduction or sign-in, 1 from the
// closing sequence.
extern int16_t gCameToMenuFrom;

void OpenScreenDriver();
void MenuIntroDriver();
void ClosingSequence();
void ClosingSequence2();
void CreditsDriver();
void CertificateDriver();
// The screen that follows the one now shown, stored in gMainNewProc.
void nextScreen();
