#include "Creative/overlaypanel.h"

#include <vector>

#include "Creative/resourcebytes.h"
#include "Creative/screenlayout.h"
#include "Creative/studioactivity.h"
#include "Creative/studioanimations.h"
#include "Creative/studiocursors.h"
#include "Creative/studiomain.h"
#include "Creative/studiosounds.h"
#include "Creative/studioworld.h"
#include "host/system/ending.h"
#include "host/ui/loop_nesting.h"
#include "omevent.h"
#include "omlink.h"
#include "omutil.h"
#include "rhotspot.h"

bool overlayPanelUp = false;
bool overlayRequested = false;
uint32_t overlayDeadline = 0;
OverlayPanel* overlayPanel = nullptr;

namespace {

constexpr int32_t kBlockerLevel = OverlayPanel::kObjectLevel - 1;
constexpr uintptr_t kEngineEscape = 0xE804;
constexpr uintptr_t kEngineEnter = 0xE802;

// A TEXT resource's first letter, upper case; fallback when it has none.
int32_t answerKey(int16_t textId, int32_t fallback)
{
    const std::vector<uint8_t> text = readResourceBytes(textId, "TEXT");
    if (text.empty())
        return fallback;
    int32_t c = text[0];
    if (c >= 'a' && c <= 'z')
        c = c - 'a' + 'A';
    return c >= 'A' && c <= 'Z' ? c : fallback;
}

// The goodbye clip's end: it stops, and the program quits on the next idle
// pass. The end may come inside any code that stops every sound (a note
// opening the music device): nothing is deleted under it.
void goodbyeEnded(OMLinkArgument)
{
    stopSound(kOverlayYesId, currentSoundOwner);
    requestQuit();
}

// No: the panel goes, and a close a signal asked for is forgotten.
void stay()
{
    host::answerClose(false);
    overlayRequested = false;
}

} // namespace

OverlayPanel::OverlayPanel() : OMTrinket(nullptr, 2)
{
    yesKey_ = answerKey(kOverlayPanelId, 'Y');
    noKey_ = answerKey(kOverlayYesId, 'N');

    showWaitCursor();
    stopEffects();
    overlayPanelUp = true;

    // The panel's sprites are its own; the activity's current group stays.
    const int32_t group = currentAnimationGroup;
    layout_ = std::make_unique<ScreenLayout>(kOverlayPanelId, true);
    setCurrentAnimationGroup(group);
    for (int32_t i = 0; layout_->getObjectId(i) != 0; ++i) {
        if (layout_->getObjectId(i) < 0)
            continue;
        if (StudioAnimation* object = layout_->getObjectSprite(i, 1)) {
            object->setZ(kObjectLevel + i);
            OMMethodLink<OverlayPanel> click(this, &OverlayPanel::objectClick, i);
            object->setMouseDownLink(&click);
        }
    }
    // Under the panel's objects and above the rest.
    blocker_ = makeBlockingHotSpot(getWorld(), kBlockerLevel);
    keys_.take(OMMethodLink<OverlayPanel>(this, &OverlayPanel::onKey));

    active_ = true;
    playCurrent(kOverlayPanelId, nullptr);
    hideWaitCursor();
}

OverlayPanel::~OverlayPanel()
{
    overlayRequested = false;
    overlayPanelUp = false;
    keys_.restore();
    delete blocker_;
    layout_.reset();
    stopSound(kOverlayPanelId, currentSoundOwner);
    if (studioUserFile)
        resumeSounds(false);
}

void OverlayPanel::objectClick(intptr_t position)
{
    if (!active_)
        return;
    const int16_t id = layout_->getObjectId(int32_t(position));
    if (id == kOverlayYesId)
        yes();
    else if (id == kOverlayNoId)
        stay();
}

void OverlayPanel::onKey()
{
    if (!active_)
        return;
    uintptr_t key = OMEvent::getKey();
    if (key >= 'a' && key <= 'z')
        key = key - 'a' + 'A';
    if (key == uintptr_t(yesKey_)) {
        yes();
    } else if (key == uintptr_t(noKey_) || key == kEngineEscape) {
        stay();
    } else if (key == kEngineEnter && isControlKeyPressed()) {
        // Ctrl+M arrives as the Enter code.
        toggleMusic();
    }
}

// The panel keeps the keys and its blocking hot spot until the quit: the
// activity under the goodbye gets no input and cannot leave.
void OverlayPanel::yes()
{
    if (!active_)
        return;
    active_ = false;
    beginLeaving();
    host::answerClose(true);
    stopSound(kOverlayPanelId, currentSoundOwner);
    showWaitCursor();
    OMFunctionLink ended(&goodbyeEnded, 0);
    // A goodbye that cannot play (no device, a clip without data) fires no
    // end: the program quits all the same.
    if (!playCurrent(kOverlayYesId, &ended))
        requestQuit();
}

void showOverlayPanel()
{
    if (!overlayPanel)
        overlayPanel = new OverlayPanel;
}

void hideOverlayPanel()
{
    OverlayPanel* panel = overlayPanel;
    host::checkNotRunning(panel, "the quit panel");
    overlayPanel = nullptr;
    delete panel;
}

void overlayGoodbye()
{
    if (overlayPanel)
        overlayPanel->yes();
}
