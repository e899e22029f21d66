// The game's flow: speeches and waits, the problems, the answer cycle, the
// judging, the finish and the results.
#include "Assessment/rassess.h"

#include "Assessment/animactions.h"
#include "Assessment/assessscoring.h"
#include "Assessment/rcharacter.h"
#include "Assessment/rqueue.h"
#include "Assessment/soundlog.h"
#include "Assessment/waitactions.h"
#include "Creative/randombag.h"
#include "formats/descriptor.h"
#include "omanimation.h"
#include "omwave.h"

namespace {

// Milliseconds of silence between the spoken question and the first answer.
constexpr int32_t kQuestionWait = 2000;
constexpr int32_t kAnswerZ = 140;

} // namespace

// ---- speech and waits ---------------------------------------------------------

void RAssess::newQueue(const OMLink* link)
{
    // The old queue may be the one whose finish runs now: deleting it there
    // is allowed.
    delete actionQueue_;
    // The finish link is set before anything is added or started, because a queue started empty
    // finishes at once and must already know what follows.
    actionQueue_ = new RQueue(1, 1);
    actionQueue_->setFinishedLink(link);
}

// Speaks the numbers of a descriptor list in order: the values 12, 15, 0 queue speeches 12 and 15.
// Without a descriptor or a first value the queue stays empty, and the flow goes straight on to
// the link.
void RAssess::playNamedSpeech(const char* list, const OMLink* link)
{
    newQueue(link);
    // Up to the list's 0; a list without one ends at its last value.
    for (int32_t n = 1; descriptor_; ++n) {
        const std::string* value = descriptor_->value(list, n);
        if (!value)
            break;
        const int32_t speech = formats::descriptorNumber(*value);
        if (speech == 0)
            break;
        actionQueue_->addMember(new CharacterAction(helpCharacter_, true, int16_t(speech), 1, 1, 1), true);
    }
    // An empty queue finishes at once: nothing follows the start.
    actionQueue_->start();
}

void RAssess::speak(int32_t speech, const OMLink* link)
{
    newQueue(link);
    actionQueue_->addMember(new CharacterAction(helpCharacter_, true, int16_t(speech), 1, 1, 1), true);
    actionQueue_->start();
}

// Serves two cases: a wait behind a speech that is already running, and a wait as the sole member
// of a fresh queue, which the start below sets going.
void RAssess::appendWait(int32_t milliseconds)
{
    if (!actionQueue_)
        return;
    actionQueue_->addMember(new DelayAction(milliseconds, 1), true);
    // A queue that runs already goes on with what it holds.
    actionQueue_->start();
}

// Used while a speech, the judging or the finish runs; showNextAnswer opens all four gates again.
void RAssess::clearGates()
{
    hornEnabled_ = false;
    helpEnabled_ = false;
    problemSpotEnabled_ = false;
    answerSpotEnabled_ = false;
}

void RAssess::hideSlot(int32_t slot)
{
    if (answerSlots_[slot])
        answerSlots_[slot]->setVisible(0);
}

// ---- opening ------------------------------------------------------------------

void RAssess::introDone()
{
    // The opening is a chain of finish links: the help speech, then the start speech, then the
    // scenery.
    const OMMethodLink<RAssess> next(this, &RAssess::helpDone);
    playNamedSpeech("GameHelpSpeech", &next);
}

void RAssess::helpDone()
{
    const OMMethodLink<RAssess> next(this, &RAssess::startScenery);
    playNamedSpeech("GameStartSpeech", &next);
}

// ---- problems -----------------------------------------------------------------

void RAssess::firstSkill()
{
    // While this is set, help clicks and a completed round of answers can give the game help.
    // nextProblem clears it, so it covers one problem, not the whole first skill.
    firstProblem_ = true;
    currentSkill_ = descriptor_ ? descriptor_->skill(skillNumber_) : nullptr;
    // A skill without a problem at the level goes to the finish.
    if (!currentSkill_ || !currentSkill_->record(level_)) {
        finish();
        return;
    }
    planeArrive();
}

void RAssess::problemStart()
{
    freeSound(effectSound_);
    planeLoop();
    nextSlot_ = 0;
    cycleDone_ = false;
    currentProblem_ = currentSkill_ ? currentSkill_->record(level_) : nullptr;
    if (!currentProblem_) {
        finish();
        return;
    }
    delete problemPicture_;
    // Assigned right after the delete, so that no pointer to the old picture stays behind; it may
    // be null, hence the check.
    problemPicture_ = animationOf(currentProblem_->problemPictureID);
    if (problemPicture_) {
        problemPicture_->setMovable(0);
        problemPicture_->setTouchy(0);
        problemPicture_->setVisible(1);
    }
    placeAnswers();
    const OMMethodLink<RAssess> next(this, &RAssess::showNextAnswer);
    speak(currentProblem_->questionSpeechID, &next);
    // Only behind a question that is still being spoken.
    if (actionQueue_ && actionQueue_->isRunning())
        appendWait(kQuestionWait);
}

// Deals the four answers into the slots in random order. The descriptor's first answer is the
// right one, and its slot is remembered for the judging. With draws of 3, 1, 4, 2 the right answer
// lies in slot 1. This counts on the bag giving each of 1 to 4 once.
void RAssess::placeAnswers()
{
    const int16_t answers[4] = {currentProblem_->answer1ID, currentProblem_->answer2ID, currentProblem_->answer3ID,
                                currentProblem_->answer4ID};
    RandomBag bag(1, 4);
    for (int32_t i = 0; i < 4; ++i) {
        // The previous problem's pictures go.
        delete answerSlots_[i];
        const int32_t k = bag.draw();
        answerSlots_[i] = animationOf(answers[k - 1]);
        if (answerSlots_[i]) {
            answerSlots_[i]->setMovable(0);
            answerSlots_[i]->setVisible(0);
        }
        if (k == 1)
            rightSlot_ = i;
    }
    bag.clear();
}

// Shows one answer, then waits and comes back here through the queue's finish link. The first four
// calls of a problem show slots 0 to 3, and the fourth sets cycleDone_. The fifth shows slot 0
// again, sees the finished round and turns to the help or the question instead of the change
// sound.
void RAssess::showNextAnswer()
{
    hornEnabled_ = true;
    helpEnabled_ = true;
    problemSpotEnabled_ = true;
    answerSpotEnabled_ = true;
    hideSlot(shownSlot_);
    if (OMAnimation* shown = answerSlots_[nextSlot_]) {
        shown->setZ(kAnswerZ);
        shown->setMovable(0);
        shown->setVisible(1);
    }
    shownSlot_ = nextSlot_;
    if (nextSlot_ == 3) {
        nextSlot_ = 0;
        cycleDone_ = true;
    } else {
        ++nextSlot_;
    }
    const OMMethodLink<RAssess> next(this, &RAssess::showNextAnswer);
    newQueue(&next);
    if (shownSlot_ == 0 && cycleDone_) {
        cycleDone_ = false;
        freeSound(effectSound_);
        if (firstProblem_)
            giveGameHelp();
        else
            repeatQuestion();
    } else {
        playSound(effectSound_, listNumber("ChangeSound", 1), 1, nullptr);
    }
    // Goes into whichever queue is current: the fresh one made above, or the speech queue that the
    // help or the question has put in its place, where the wait follows the speech. A
    // displaySeconds of 5 gives 5000 ms.
    appendWait((currentProblem_ ? currentProblem_->displaySeconds : 0) * 1000);
}

void RAssess::repeatQuestion()
{
    clearGates();
    hideSlot(shownSlot_);
    // Steps back so that the answer hidden here is the first one shown after the speech: with slot
    // 2 on show, nextSlot_ was 3 and becomes 2.
    nextSlot_ = shownSlot_;
    const OMMethodLink<RAssess> next(this, &RAssess::showNextAnswer);
    speak(currentProblem_ ? currentProblem_->questionSpeechID : 0, &next);
}

void RAssess::giveGameHelp()
{
    clearGates();
    hideSlot(shownSlot_);
    nextSlot_ = shownSlot_;
    const OMMethodLink<RAssess> next(this, &RAssess::showNextAnswer);
    playNamedSpeech("GameHelpSpeech", &next);
}

// ---- clicks -------------------------------------------------------------------

void RAssess::helpClick()
{
    if (!helpEnabled_)
        return;
    // During the first problem the help clicks alternate: a toggle of 1 gives the game help, any
    // other value the question. Later problems just repeat the question.
    if (!firstProblem_) {
        repeatQuestion();
    } else if (helpToggle_ == 1) {
        helpToggle_ = 2;
        giveGameHelp();
    } else {
        helpToggle_ = 1;
        repeatQuestion();
    }
}

void RAssess::problemClick()
{
    if (problemSpotEnabled_)
        repeatQuestion();
}

void RAssess::hornClick()
{
    if (hornEnabled_)
        answerChosen();
}

void RAssess::answerSpotClick()
{
    if (answerSpotEnabled_)
        answerChosen();
}

void RAssess::answerChosen()
{
    // The gates close first, so that a second click cannot judge again while the horn plays.
    // Halting the queue keeps the cycle from changing shownSlot_ before it is compared.
    clearGates();
    if (actionQueue_)
        actionQueue_->halt();
    answerRight_ = shownSlot_ == rightSlot_;
    if (hornSound_.sound) {
        hornSound_.sound->stop();
        playLogged(hornSound_.sound, listNumber("Horn", 2));
    }
    playWithEnd(horn_, &RAssess::answerJudged);
}

void RAssess::answerJudged()
{
    // The link is taken off so that a later play of the horn does not judge again.
    if (horn_)
        horn_->setEndLink(nullptr);
    if (!answerRight_) {
        wrongPath();
        return;
    }
    freeSound(effectSound_);
    hideSlot(shownSlot_);
    if (planeLoop_)
        planeLoop_->setVisible(0);
    if (rightAnswer_)
        rightAnswer_->setVisible(1);
    playWithEnd(rightAnswer_, &RAssess::rightAnswerShown);
}

void RAssess::rightAnswerShown()
{
    if (rightAnswer_) {
        rightAnswer_->setEndLink(nullptr);
        rightAnswer_->setVisible(0);
    }
    if (problemPicture_)
        problemPicture_->setVisible(0);
    // The index moves on when its value is above 0. A value of 0 or less sets it back to 1, and
    // the first praise is spoken.
    int32_t praise = descriptor_ ? descriptor_->number("RightAnswerSpch", praiseIndex_) : 0;
    if (praise <= 0) {
        praiseIndex_ = 1;
        praise = descriptor_ ? descriptor_->number("RightAnswerSpch", 1) : 0;
    } else {
        ++praiseIndex_;
    }
    const OMMethodLink<RAssess> next(this, &RAssess::praiseDone);
    speak(praise, &next);
}

void RAssess::praiseDone()
{
    // A skill starts at level 2. A right answer there leads to level 3 of the same skill if it has
    // such a problem; otherwise the level just solved becomes the result and the next skill starts
    // at 2.
    if (level_ == 2 && currentSkill_ && currentSkill_->record(3)) {
        level_ = 3;
    } else {
        if (currentSkill_)
            currentSkill_->resultLevel = level_;
        ++skillNumber_;
        level_ = 2;
    }
    nextProblem();
}

void RAssess::wrongPath()
{
    const int32_t sound = listNumber("WrongSound", 1);
    playSound(effectSound_, sound, 1, nullptr);
    if (problemPicture_)
        problemPicture_->setVisible(0);
    hideSlot(shownSlot_);
    if (planeLoop_)
        planeLoop_->setVisible(0);
    // One wrong answer ends the skill with the level below the failed one: failing level 2 records
    // 1, failing level 3 records 2.
    if (currentSkill_)
        currentSkill_->resultLevel = level_ == 2 ? 1 : 2;
    ++skillNumber_;
    level_ = 2;
    planeDepart();
}

void RAssess::nextProblem()
{
    freeSound(effectSound_);
    firstProblem_ = false;
    // skillNumber_ and level_ must be set before this call. A skill number beyond the last, or a
    // skill without a problem at the level, ends the game.
    currentSkill_ = descriptor_ ? descriptor_->skill(skillNumber_) : nullptr;
    if (!currentSkill_ || !currentSkill_->record(level_)) {
        finish();
        return;
    }
    planeArrive();
}

// ---- finish -------------------------------------------------------------------

void RAssess::finish()
{
    const OMMethodLink<RAssess> next(this, &RAssess::finishSoundDone);
    // The rest of the ending hangs on this sound: its end link leads to finishSoundDone, which
    // lets the scenery land.
    playSound(effectSound_, listNumber("FinishSound", 1), 1, &next);
}

void RAssess::finishSoundDone()
{
    freeSound(effectSound_);
    if (planeLoop_)
        planeLoop_->setVisible(0);
    clearGates();
    landScenery();
}

void RAssess::landed()
{
    landedLink_.reset();
    if (finishAnimation_) {
        finishAnimation_->setVisible(1);
        const OMMethodLink<RAssess> end(this, &RAssess::hideFinish);
        finishAnimation_->setEndLink(&end);
        finishAnimation_->playFromStart();
    }
    // The results are written before the closing speech starts, because its finish link leads to
    // the confirmation, which needs them recorded. The finish animation runs beside the speech and
    // hides itself through its own end link.
    writeAssessmentResults();
    const OMMethodLink<RAssess> next(this, &RAssess::closingDone);
    playNamedSpeech("FinishSpch", &next);
}

void RAssess::hideFinish()
{
    if (finishAnimation_)
        finishAnimation_->setVisible(0);
}

void RAssess::closingDone()
{
    goToConfirmation();
}

void RAssess::writeAssessmentResults()
{
    // The leading :: picks the global function; without it the name would find this member, which
    // takes no argument.
    if (descriptor_)
        ::writeAssessmentResults(*descriptor_);
}
