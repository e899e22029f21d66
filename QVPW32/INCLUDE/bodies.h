#pragma once
// BODIES: the bodies activity, the free activity of scene 2, and its
// mix-and-match figure. The figure has ten parts in six groups (head,
// torso, arms, legs, the pair on the head, feet), each group taken from one
// of eight characters; the position tables say where one character's part
// sits against another's, and the layout fits the figure's feet to the
// floor. Everything lives in the namespace bodies, so that the names other
// screens use for their own functions (setupScreen, exitActivity,
// doTalk...) stay theirs.
#include <cstdint>

namespace bodies {

constexpr int kCharacters = 8;
constexpr int kGroups = 6;
constexpr int kParts = 10;

// Groups, in the order of gBodyType.
enum : int16_t { kHead = 0, kTorso = 1, kArms = 2, kLegs = 3, kHeadPair = 4, kFeet = 5 };

// One part's place: where it shows and its part code, 4000 + 100 x the
// character + the part number (1 head, 2 and 3 the pair on the head, 4
// torso, 5 and 6 arms, 7 and 8 legs, 9 and 10 feet).
struct AOINFO {
    int16_t x;
    int16_t y;
    int16_t code;
};

// The 64 tables T(r, k), entry 8 (r - 1) + (k - 1): ten records each, one
// per slot 0-9 (feet, head pair, arms, legs, torso, head).
extern const AOINFO* const bodyParts[kCharacters * kCharacters];

// T(r, k), with character 4 standing in for 0 (a missing group).
const AOINFO* PositionTable(int16_t r, int16_t k);
// The character's own table N(c) = T(c, c).
const AOINFO* OwnTable(int16_t c);

// The part code's picture: its character's part animation and step.
inline int16_t PartAnimation(int16_t code) { return int16_t(code / 100 * 100); }
inline int16_t PartStep(int16_t code) { return int16_t(code % 100 + 1); }

// A slot of the laid-out figure.
struct PartPlace {
    bool shown;
    int16_t x;
    int16_t y;
    int16_t code;
};

// The picture height of a part code.
using PartHeight = int16_t (*)(int16_t code);

// The figure of the groups' characters (0 = none), slots 0-9, fitted so
// that the first foot ends at y 407 (422 for character 8's feet), or the
// first leg when there are no feet, and shifted 10 pixels left.
void LayoutFigure(const int16_t type[kGroups], PartHeight height, PartPlace out[kParts]);

// Selector cycles: per group element 0 the position (0-7), elements 1-8 a
// shuffled order of the characters.
void ShuffleCycles(int16_t avail[kGroups][kCharacters + 1]);
// The character the group's next selection brings.
int16_t CycleNext(const int16_t cycle[kCharacters + 1]);
// Takes that character and steps the position.
int16_t CycleTake(int16_t cycle[kCharacters + 1]);

// The character (1-8) to ask for next: from a random start the first one
// not completed; with all eight completed the flags are cleared and any
// character other than the previous one is taken.
int16_t PickSearch(int16_t completed[kCharacters], int16_t previous);

// The activity's state kept between visits: the welcome reached (-1
// before the first visit), the help direction and the last reward's
// position in the fixed order (-1 none yet).
extern int16_t gWelcomeFlag;
extern int16_t gDirectionFlag;
extern int16_t gRewardIndx;

void startBodies();

// The recording: offered with at least this many bytes free, made only
// with more.
constexpr int32_t kRecordingBytes = 1000000;
inline bool RecordingOffered(int32_t freeBytes) { return freeBytes >= kRecordingBytes; }
inline bool RecordingMade(int32_t freeBytes) { return freeBytes > kRecordingBytes; }

// A recording of this run is in the shared recording file (false at the
// program's start).
extern bool gVoiceRecorded;

// The child's voice recorded into the shared recording file when there is
// room for it, the music stopped and the mixer closed meanwhile; the file
// takes the new recording only once it is saved whole. True when a
// recording of this run is there to play back (the new one, or an earlier
// one of this run kept).
bool RecordVoice();
// True when this run has recorded the child's voice and the file is still
// there. The file is shared by every player: a recording left by an
// earlier run may be another child's voice, so it is never offered.
bool VoiceRecorded();
// The recording played back likewise.
void PlayVoice();

} // namespace bodies
