// The skill games and free activities as far as they are built: each draws
// its background and goes back to the scene on Esc. A skill game also sets
// gToGWfrom, validates its key meter at its start, steps the meter on '+'
// and '=', and when the meter is full leaves as a finished game does.
#include "activities.h"

#include "dispatch.h"
#include "gateway.h"
#include "keycodes.h"
#include "playerrec.h"
#include "scene.h"
#include "zntprogress.h"

#include "graphhi.h"
#include "qmxtrace.h"
#include "wapplic.h"

namespace {

constexpr int16_t kNoGame = -1;
constexpr int16_t kLeaveSound = 32025;

int16_t gPlaceholderGame = kNoGame;

void leaveToScene()
{
    gMainNewProc = SceneDriver;
}

// The game is over with a key earned: the ticket goes to Jov, and the
// gateway follows when the finale has opened.
void leaveWithKey()
{
    UpdateTickets();
    gTransitionFlag = kTransitionPictureLast;
    gTransitionSound = int16_t(kLeaveSound + xRandom(2));
    gMainNewProc = FinaleAvailable() ? GateWayDriver : SceneDriver;
}

void placeholderKey()
{
    if (gMainNewProc)
        return;
    if (gEventCode == kEscape) {
        leaveToScene();
        return;
    }
    if (gPlaceholderGame == kNoGame || (gEventCode != '+' && gEventCode != '='))
        return;
    // The meter's step of the cheat keys, without its animation.
    if (zntUpdateKeyPos(gPlaceholderGame, nullptr) == -1)
        leaveWithKey();
}

void placeholderDispose()
{
    ResetHandlers();
    if (gPlaceholderGame != kNoGame)
        UpdatePlayerRec();
    gPlaceholderGame = kNoGame;
}

void startPlaceholder(const char* name, int16_t background, int16_t game)
{
    QMXTrace(name);
    DrawBackgroundScreen(background, background);
    ShowFullNewScreen();
    gPlaceholderGame = game;
    if (game != kNoGame) {
        gToGWfrom = 1;
        zntValidateKeyPos(game);
    }
    SetupHandlers(placeholderKey, nullptr, placeholderDispose, nullptr);
}

} // namespace

void WhereQVDriver() { startPlaceholder("WhereQVDriver", 2100, kNoGame); }
void CostumeDriver() { startPlaceholder("CostumeDriver", 2500, kNoGame); }
