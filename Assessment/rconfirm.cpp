#include "Assessment/rconfirm.h"

#include "Assessment/descriptorfile.h"
#include "Assessment/locators.h"
#include "Assessment/playerfiles.h"
#include "Assessment/productexec.h"
#include "Assessment/soundlog.h"
#include "formats/descriptor.h"
#include "omanimation.h"
#include "omcanvs.h"
#include "omalert.h"
#include "omcomponent.h"
#include "omistream.h"
#include "omtworld.h"
#include "omwave.h"

namespace {

OMComponentRegistration confirmClass("RConfirm", &RConfirm::create);

constexpr int32_t kNotGiven = 11111;
constexpr uint32_t kAlertFlags = 0x3000;

void setUp(OMAnimation* animation, int32_t touchy)
{
    if (!animation)
        return;
    animation->setMovable(0);
    animation->setTouchy(touchy);
    animation->setVisible(1);
}

} // namespace

OMScriptableObject* RConfirm::create()
{
    return new RConfirm(OMTrinketWorld::getDefaultWorld());
}

RConfirm::RConfirm(OMTrinketWorld* world) : OMTrinket(world, 2)
{
    if (world)
        world->setWholeUpdate(1);
    descriptor_ = currentDescriptor();

    const int32_t buttonY = listNumber("ConfButtonY", 1);
    firstButton_ = animationOf("ConfButton", 1, listNumber("ConfButtonX", 1), buttonY);
    secondButton_ = animationOf("ConfButton", 2, listNumber("ConfButtonX", 2), buttonY);
    setUp(firstButton_, 1);
    setUp(secondButton_, 1);
    // A button plays only when it is pressed.
    for (OMAnimation* button : {firstButton_, secondButton_}) {
        if (button)
            button->stop();
    }
    if (firstButton_) {
        const OMMethodLink<RConfirm> click(this, &RConfirm::firstClicked);
        firstButton_->setMouseDownLink(&click);
    }
    if (secondButton_) {
        const OMMethodLink<RConfirm> click(this, &RConfirm::secondClicked);
        secondButton_->setMouseDownLink(&click);
    }

    sparkle_ = animationOf("ConfSparkleAnim", 1, kNotGiven, kNotGiven);
    setUp(sparkle_, 0);
    if (sparkle_) {
        const OMMethodLink<RConfirm> again(this, &RConfirm::sparkleEnded);
        sparkle_->setEndLink(&again);
        sparkle_->play();
    }

    // One mark per row from 1 on, while an activity holds the row: at its
    // level's column (a level of 0 in the first) and the row's height.
    for (int32_t row = 1; descriptor_; ++row) {
        const formats::DescriptorActivity* activity = descriptor_->activityAtRow(row);
        if (!activity)
            break;
        OMAnimation* mark = animationOf("ConfLevelAnim", 1, listNumber("ConfLevelX", activity->resultLevel),
                                        listNumber("ConfSkillY", row));
        if (!mark)
            continue;
        mark->setMovable(0);
        mark->setVisible(1);
        levelMarks_.push_back(mark);
    }

    // As the screen appears.
    levelsKept_ = resultsKept() && roster::holdsChoice();

    clickId_ = listNumber("ClickSound", 1);
    if (OMAnimationStreamHook loader = OMAnimation::getSoundHook()) {
        if (clickId_ > 0 && (clickStream_ = loader(int16_t(clickId_)))) {
            clickSound_ = new OMWaveSound(clickStream_, 0);
            clickSound_->open();
        }
    }
}

RConfirm::~RConfirm()
{
    if (OMTrinketWorld* world = getWorld()) {
        if (OMCanvas* canvas = world->getOffscreenCanvas()) {
            canvas->setFillColor(OMColor(0, 0, 0));
            canvas->drawRect(OMRect(0, 0, canvas->getWidth(), canvas->getHeight()));
        }
        world->setWholeUpdate(0);
    }
    if (clickSound_) {
        // Deleting a playing sound fires its stopped link: none is left.
        clickSound_->setStoppedLink(nullptr);
        delete clickSound_;
    }
    delete clickStream_;
    delete firstButton_;
    delete secondButton_;
    delete sparkle_;
    for (OMAnimation* mark : levelMarks_)
        delete mark;
}

void RConfirm::declareInterface()
{
    declareEvent("setupUser");
    declareEvent("goToExit");
    declareProperty("levelsKept", this, nullptr, &RConfirm::getLevelsKept);
}

void RConfirm::getLevelsKept(OMScriptResult& out)
{
    out.setInt(levelsKept_ ? 1 : 0);
}

OMAnimation* RConfirm::animationOf(const char* list, int32_t n, int32_t x, int32_t y)
{
    return newAnimation(listNumber(list, n), x, y, getWorld());
}

int32_t RConfirm::listNumber(const char* list, int32_t n) const
{
    return descriptor_ ? descriptor_->number(list, n) : -1;
}

void RConfirm::firstClicked() { press(firstButton_, 1); }
void RConfirm::secondClicked() { press(secondButton_, 0); }

void RConfirm::press(OMAnimation* button, int32_t choice)
{
    if (!pressed_) {
        pressed_ = true;
        choice_ = choice;
    }
    if (decided_)
        return;
    const OMMethodLink<RConfirm> decision(this, &RConfirm::decide);
    button->setEndLink(&decision);
    button->playFromStart();
    if (clickSound_)
        playLogged(clickSound_, clickId_);
}

void RConfirm::decide()
{
    if (decided_)
        return;
    decided_ = true;
    for (OMAnimation* button : {firstButton_, secondButton_}) {
        if (button)
            button->setEndLink(nullptr);
    }
    // The mark goes to disk only once the roster names the child the
    // results are for, and before the product program reads it.
    if (choice_ == 0) {
        finishAssessment();
    } else if (!keepOrFinishResults() && levelsKept_ && !resultsChildGone()) {
        // The screen said they were kept (another program signed another
        // child in meanwhile, or the mark was not saved): said before the
        // product starts, as a start that fails says it, once. A child
        // removed meanwhile is told nothing she could act on.
        alertBox(kNotKeptText, kAlertFlags, nullptr);
    }
    execProduct(nullptr);
}

void RConfirm::sparkleEnded()
{
    // From its start again, shown.
    if (sparkle_) {
        sparkle_->setVisible(1);
        sparkle_->playFromStart();
    }
}
