// The composer's guide and its unseen voice: the speech lists of
// "MMSpeech", the cue link that lights the control being talked about, the
// idle and hint timers, and the speech state machine advanced every 125 ms.
#include "Creative/musicomp/musicompactivity.h"

#include "Creative/delayedlink.h"
#include "Creative/screenlayout.h"
#include "Creative/studioanimations.h"
#include "Creative/studiomain.h"
#include "Creative/studiousers.h"
#include "Creative/studiouserfile.h"
#include "Creative/talkingcharacter.h"
#include "omlink.h"

namespace {

constexpr int16_t kGuideHead = 29210;
constexpr int16_t kGuideBody = 29211;
constexpr int16_t kGuideAway = 29224;
constexpr int32_t kGuideX = 524;
constexpr int32_t kGuideY = 317;

// Within a list this marks the next number as an argument for cue() instead of a clip, so each
// pair lights one control just before the clip that follows it.
constexpr int16_t C = TalkingCharacter::kCueItem;
// The cue that lights nothing: a cue item followed by 0 would end the list.
constexpr int16_t kNoCue = 7;

// The guide's lists.
constexpr int16_t kIntroFirst[] = {21600, C, 1, 21601, C, 2, 21602, C, 3, 21603, C, 4, 21604,
                                   C, 5, 21605, C, 6, 21606, C, kNoCue, 21607, 0};
constexpr int16_t kIntroLater[] = {21608, 0};
constexpr const int16_t* kIntros[2] = {kIntroFirst, kIntroLater};
constexpr int16_t kIdlePrompts[3][2] = {{21610, 0}, {21611, 0}, {21612, 0}};
constexpr int16_t kSharpsFlats[] = {21613, 0};
// The three prompt groups' lists one after the other: 5, 6 and 5 lists.
constexpr int16_t kGroupLists[16][2] = {{21620, 0}, {21621, 0}, {21622, 0}, {21623, 0}, {21624, 0}, {21625, 0},
                                        {21626, 0}, {21627, 0}, {21628, 0}, {21629, 0}, {21630, 0}, {21631, 0},
                                        {21632, 0}, {21633, 0}, {21634, 0}, {21635, 0}};
// Each start is the sum of the counts before it: 0, 0 + 5 = 5, 5 + 6 = 11. The last group ends at
// 11 + 5 = 16, the length of kGroupLists, so the three tables must change together.
constexpr int32_t kGroupFirst[3] = {0, 5, 11};
constexpr int32_t kGroupCount[3] = {5, 6, 5};
// One per record flag 43 to 49: play, tempo, drag, instrument, tune,
// letters, print.
constexpr int16_t kFeatureHints[7][5] = {
    {C, 4, 21640, 0}, {C, 5, 21641, 0}, {C, 1, 21642, 0}, {21643, 0},
    {C, 3, 21644, 0}, {C, 2, 21645, 0}, {C, 6, 21646, 0},
};
constexpr int16_t kGuideHints[5][2] = {{21650, 0}, {21651, 0}, {21652, 0}, {21653, 0}, {21654, 0}};
// Speech states, not list numbers. State 14 stands twice, so the middle group gets every second
// turn.
constexpr int16_t kRotation[4] = {13, 14, 15, 14};

// The voice's clips.
constexpr int16_t kSharpNames[12] = {21700, 21701, 21702, 21703, 21704, 21705,
                                     21706, 21707, 21708, 21709, 21710, 21711};
// Differs from the sharp names only at pitch classes 1, 3, 6, 8 and 10; the other seven share
// their clips.
constexpr int16_t kFlatNames[12] = {21700, 21712, 21702, 21713, 21704, 21705,
                                    21714, 21707, 21715, 21709, 21716, 21711};
constexpr int16_t kSymbolNames[6] = {21720, 21721, 21722, 21723, 21724, 21725};
constexpr int16_t kModeWords[2] = {21730, 21731};
constexpr int16_t kTempoWords[2] = {21732, 21733};
// The hot spots' explanations (-9991 first; the last two say the same).
constexpr int16_t kExplanations[4] = {21660, 21661, 21662, 21662};

// The entries cues 1 to 6 light (the print button by range).
constexpr int32_t kCueEntries[7] = {0, 21198, 21199, 21302, 21300, 21303, 29043};

// Steps the counter in place and wraps to 0. A counter at -1 yields index 0 first; with a count of
// 3 the results run 0, 1, 2, 0.
int32_t advance(int32_t& counter, int32_t count)
{
    counter = counter + 1 >= count ? 0 : counter + 1;
    return counter;
}

// Null while no user file is open, so callers test the result before using it.
StudioUserRecord* record() { return studioUserFile ? &studioUserFile->record : nullptr; }

} // namespace

// Must run before sayGuide() or sayFeedback(), which use the talkers without a null test.
void MusicompActivity::makeTalkers()
{
    showAwayAnimation(kGuideAway, group_, kGuideX, kGuideY);
    const OMMethodLink<MusicompActivity> cueLink(this, &MusicompActivity::cue, 0);
    guide_ = std::make_unique<TalkingCharacter>(kGuideHead, kGuideBody, kGuideX, kGuideY, group_, &cueLink);
    guide_->awayId = kGuideAway;
    feedback_ = std::make_unique<TalkingCharacter>(nullptr);
}

// The music is closed first so that speech and melody do not compete. The flag stays set until
// updateTalkers() sees the end or stopTalkers() cuts the speech short.
void MusicompActivity::sayGuide(const int16_t* list)
{
    player_.closeMusic();
    guide_->say(list);
    guideSpeaking_ = true;
}

void MusicompActivity::sayFeedback(int16_t clip)
{
    player_.closeMusic();
    // The list is built in a member, so it remains valid after this method returns.
    feedbackList_[0] = clip;
    feedbackList_[1] = 0;
    feedback_->say(feedbackList_);
    feedbackSpeaking_ = true;
}

void MusicompActivity::stopTalkers()
{
    if (guide_)
        guide_->stop();
    if (feedback_)
        feedback_->stop();
    // Only the guide's lists carry cues, so a lit control needs putting out only when the guide
    // was speaking.
    if (guideSpeaking_)
        clearCue();
    guideSpeaking_ = false;
    feedbackSpeaking_ = false;
    // Back to waiting. A queued pendingState_ is kept and can still start from there.
    state_ = 2;
}

void MusicompActivity::updateTalkers()
{
    if (guide_ && guide_->update() != 0 && guideSpeaking_) {
        guideSpeaking_ = false;
        clearCue();
    }
    if (feedback_ && feedback_->update() != 0)
        feedbackSpeaking_ = false;
}

// There is one slot: a second hint queued before the first is spoken replaces it. State 2 picks it
// up.
void MusicompActivity::queueHint(int32_t n)
{
    hint_ = n;
    pendingState_ = 12;
}

void MusicompActivity::restartIdleTimer()
{
    delete idleTimer_;
    const OMMethodLink<MusicompActivity> expired(this, &MusicompActivity::idleExpired);
    idleTimer_ = new DelayedLink(kIdleTicks, &expired);
}

// While this timer exists, state 2 starts neither queued speech nor an idle prompt.
void MusicompActivity::startHintTimer()
{
    delete hintTimer_;
    const OMMethodLink<MusicompActivity> expired(this, &MusicompActivity::hintExpired);
    hintTimer_ = new DelayedLink(kHintTicks, &expired);
}

void MusicompActivity::stopHintTimer()
{
    delete hintTimer_;
    hintTimer_ = nullptr;
}

void MusicompActivity::idleExpired()
{
    // Deleting the timer from its own link is allowed.
    delete idleTimer_;
    // The null pointer is what state 2 reads as the idle time having run out.
    idleTimer_ = nullptr;
    handler(4);
}

void MusicompActivity::hintExpired()
{
    // Clearing the timer first lifts the hold it places on state 2.
    stopHintTimer();
    handler(6);
}

void MusicompActivity::cue(OMLinkArgument n)
{
    // The previous control goes dark first, so at most one is lit. A number outside 1 to 6, such
    // as kNoCue, therefore just puts the light out.
    clearCue();
    if (n < 1 || n > 6)
        return;
    int32_t id = kCueEntries[n];
    if (n == 6 && grand_)
        id = kOtherPrintButton;
    // The knob is taken from its own member; the other controls are looked up in the layout by
    // entry id.
    cued_ = id == kTempoKnob ? knob_ : layout_->getObjectSprite(layout_->findObject(int16_t(id)), 0);
    if (cued_)
        cued_->showVisibleFrame(2, true);
}

void MusicompActivity::clearCue()
{
    if (cued_)
        cued_->showVisibleFrame(1, true);
    cued_ = nullptr;
}

// Looks for a feature whose flag is still 0, starting after the last one considered. With
// featureHint_ at 2 and flags 3 and 4 set, it passes both and says hint 5. Seven tries cover each
// feature once; false means all have been used. Without a record, every feature counts as untried.
bool MusicompActivity::sayFeatureHint()
{
    const StudioUserRecord* r = record();
    for (int32_t tried = 0; tried < 7; ++tried) {
        const int32_t h = advance(featureHint_, 7);
        if (!r || r->composerFeatures[h] == 0) {
            sayGuide(kFeatureHints[h]);
            return true;
        }
    }
    return false;
}

// Runs at most one state per call. Speaking states start a list and move to a waiting state (1, 4,
// 7 or 11), which goes on once updateTalkers() has cleared the speaking flag.
void MusicompActivity::speechStep()
{
    switch (state_) {
    case 0:
        // Capped at 1, the last index of kIntros: -1 becomes 0, 0 becomes 1, and 1 stays.
        visits_ = visits_ + 1 > 1 ? 1 : visits_ + 1;
        if (StudioUserRecord* r = record()) {
            r->composerVisits = int8_t(visits_);
            studioUserFile->recordChanged = 1;
        }
        sayGuide(kIntros[visits_]);
        state_ = visits_ == 0 ? 1 : 11;
        break;
    case 1:
        if (!guideSpeaking_) {
            restartIdleTimer();
            // State 11 also leads here after a feature hint, but then visits_ is 1 and no hint
            // timer starts.
            if (visits_ == 0)
                startHintTimer();
            state_ = 2;
        }
        break;
    case 2:
        if (hintTimer_)
            break;
        // Queued speech goes before the idle prompt and waits until playback ends.
        if (pendingState_ != 0) {
            if (!player_.playing()) {
                state_ = pendingState_;
                pendingState_ = 0;
            }
        } else if (!idleTimer_) {
            state_ = 3;
        }
        break;
    case 3:
        sayGuide(kIdlePrompts[advance(idlePrompt_, 3)]);
        state_ = 4;
        break;
    case 4:
        if (!guideSpeaking_) {
            restartIdleTimer();
            state_ = 2;
        }
        break;
    case 5:
        sayGuide(kSharpsFlats);
        // Makes the next idle prompt the first of the three again.
        idlePrompt_ = -1;
        state_ = 4;
        break;
    case 6:
    case 8:
    case 9:
    case 10:
    case 16:
        // The click or the pointer chose the clip.
        sayFeedback(feedbackClip_);
        state_ = 7;
        break;
    case 7:
        if (!feedbackSpeaking_) {
            restartIdleTimer();
            state_ = 2;
        }
        break;
    case 11:
        if (guideSpeaking_)
            break;
        // State 1 waits for the hint to finish. When no feature is left to suggest, the rotation
        // picks a prompt group instead.
        if (sayFeatureHint()) {
            state_ = 1;
            break;
        }
        state_ = kRotation[advance(rotation_, 4)];
        break;
    case 12:
        if (!guideSpeaking_) {
            sayGuide(kGuideHints[hint_ >= 0 && hint_ < 5 ? hint_ : 0]);
            state_ = 4;
        }
        break;
    case 13:
    case 14:
    case 15:
        if (!guideSpeaking_) {
            const int32_t g = state_ - 13;
            // In state 14, g is 1; if groupList_[1] was 2 it becomes 3, and 5 + 3 selects list 8,
            // clip 21628.
            sayGuide(kGroupLists[kGroupFirst[g] + advance(groupList_[g], kGroupCount[g])]);
            state_ = 4;
        }
        break;
    default:
        break;
    }
}

int16_t noteNameClip(int32_t pitchClass, bool flats)
{
    if (pitchClass < 0 || pitchClass > 11)
        return 0;
    return flats ? kFlatNames[pitchClass] : kSharpNames[pitchClass];
}

int16_t symbolNameClip(int32_t k) { return k >= 0 && k < 6 ? kSymbolNames[k] : 0; }
int16_t modeWordClip(int32_t flats) { return kModeWords[flats ? 1 : 0]; }
// Only tempo 0 gives the first word; every other value gives the second, so the middle tempo has
// no word of its own.
int16_t tempoWordClip(int32_t tempo) { return kTempoWords[tempo == 0 ? 0 : 1]; }
int16_t explanationClip(int32_t i) { return i >= 0 && i < 4 ? kExplanations[i] : 0; }
