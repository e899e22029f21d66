// Open menu chains driven by the pointer on a headless stage: the modal
// state and what it gives back, the hover delay, presses and releases on
// top-level items, choosing, and the menu bar.
#include <gtest/gtest.h>

#include <functional>

#include <string>
#include <vector>

#include "host/system/clock.h"
#include "host/ui/input.h"
#include "menutest.h"
#include "omtmodal.h"

namespace {

using menutest::MenuOwner;
using menutest::MenuStage;

// The cast is unchecked, so this holds only while the host's clock really is a VirtualClock. The
// time set belongs to the host and not to one stage, so each Chain puts it back to 0 when it is
// built.
void setClock(uint32_t ms)
{
    static_cast<host::VirtualClock&>(host::clock()).set(ms);
}

// Counts its runs.
struct Counter {
    int runs = 0;
    void run() { ++runs; }
};

// A menu bar at the top of the stage: "File" (x 3-63) opens Open (y 24-42)
// and More (y 42-60), which opens Deep; "Edit" (x 63-123) opens Undo.
// Choices log "chose TEXT" with whether the chain was still open.
class Chain : public MenuStage {
public:
    Chain()
    {
        owner.menu = bar = new OMTMenuPanel;
        file = new OMTMenu("File", nullptr, nullptr);
        more = new OMTMenu("More", nullptr, nullptr);
        edit = new OMTMenu("Edit", nullptr, nullptr);
        // Each link made below keeps the address of an element of this vector. Room for all three
        // is taken first, because a growing vector would move the elements and leave the earlier
        // links pointing at freed memory.
        choices_.reserve(3);
        for (const char* text : {"Open", "Deep", "Undo"}) {
            choices_.push_back(Choice{this, text});
            OMMethodLink<Choice> link(&choices_.back(), &Choice::fire);
            (std::string(text) == "Open" ? file : std::string(text) == "Deep" ? more : edit)
                ->append(text, &link, nullptr);
        }
        file->appendMenu(more);
        bar->appendMenu(file);
        bar->appendMenu(edit);
        bar->show();
        bar->layout();
        setClock(0);
        // Two passes let the freshly shown and laid out bar settle before a test plays its first
        // step.
        run(2);
    }

    using Step = std::function<void()>;
    // Plays the steps from inside one run of the loop, one every few
    // passes (a new run drops queued input), then ends the run. The world's
    // own update drives them: an open menu suspends every other idle task.
    void play(std::vector<Step> steps)
    {
        // The position and the countdown start afresh, so one Chain can play several lists in
        // turn.
        steps_ = std::move(steps);
        next_ = 0;
        wait_ = 0;
        OMMethodLink<Chain> player(this, &Chain::playOne);
        world().setEndOfUpdateHook(&player);
        app().run();
        // The hook refers to a link that lives in this stack frame, so it is taken off before play
        // returns.
        world().setEndOfUpdateHook(nullptr);
    }
    // The step makers only build closures; nothing reaches the host until playOne calls them. They
    // capture by value because their parameters are gone by then.
    static Step move(int32_t x, int32_t y)
    {
        return [=] { host::inputMouseMove(x, y); };
    }
    static Step press(int32_t x, int32_t y)
    {
        return [=] {
            // The move comes first, so that the button event finds the pointer already at the
            // point.
            host::inputMouseMove(x, y);
            host::inputMouseButton(host::MouseButton::Left, true);
        };
    }
    static Step release(int32_t x, int32_t y)
    {
        return [=] {
            host::inputMouseMove(x, y);
            host::inputMouseButton(host::MouseButton::Left, false);
        };
    }
    static Step clockAt(uint32_t ms)
    {
        return [=] { setClock(ms); };
    }

    MenuOwner owner;
    OMTMenuPanel* bar;
    OMTMenu* file;
    OMTMenu* more;
    OMTMenu* edit;

private:
    // Runs once per world update and acts on every fourth call. The first call takes the countdown
    // to -1 and plays step 0; it is then set to 4, so calls 2 to 4 return and call 5 plays step 1.
    // The quit also waits its four calls, which leaves the last step's input time to be handled. A
    // check placed after an input step therefore sees its result.
    void playOne()
    {
        if (--wait_ > 0)
            return;
        wait_ = 4;
        if (next_ == steps_.size())
            app().quit();
        else
            steps_[next_++]();
    }

    std::vector<Step> steps_;
    size_t next_ = 0;
    int wait_ = 0;

    // The target of one menu item's link. It holds a plain pointer to its Chain, so a Chain must
    // stay where it was built.
    struct Choice {
        Chain* chain;
        std::string text;
        void fire()
        {
            // The state is read while the link is running, which is how the log shows whether the
            // chain closed before or after the choice was reported.
            chain->log.add("chose " + text + (chain->file->isVisible() || OMTMenu::isModal() ? " open" : " closed"));
        }
    };
    std::vector<Choice> choices_{};
};

// Points: File (30, 10), Edit (90, 10), Open (50, 30), More (50, 50),
// Deep (130, 50).

TEST(OMTMenuTrackTest, TheBarOpensAtTheFirstPressAndSwitchesAsThePointerPasses)
{
    Chain c;
    c.play({
        Chain::move(30, 10),
        [&] { EXPECT_FALSE(c.file->isVisible()) << "an inactive bar does not follow the pointer"; },
        Chain::press(30, 10),
        [&] {
            EXPECT_TRUE(c.file->isVisible());
            EXPECT_TRUE(c.bar->isActive());
            EXPECT_TRUE(OMTMenu::isModal());
        },
        Chain::move(90, 10),
        [&] {
            EXPECT_FALSE(c.file->isVisible());
            EXPECT_TRUE(c.edit->isVisible());
            EXPECT_TRUE(c.bar->getItem(1)->isHighlighted());
            EXPECT_FALSE(c.bar->getItem(0)->isHighlighted());
        },
        Chain::release(300, 300),
    });
    // These run after the loop has ended. Closing takes down the submenu and the modal state but
    // leaves the bar itself on the stage.
    EXPECT_FALSE(c.edit->isVisible());
    EXPECT_FALSE(c.bar->isActive());
    EXPECT_FALSE(OMTMenu::isModal());
    EXPECT_TRUE(c.bar->isVisible()) << "the bar stays";
}

TEST(OMTMenuTrackTest, APressAndReleaseKeepTheSubmenuOpenAndASecondReleaseClosesAll)
{
    Chain c;
    c.play({
        Chain::press(30, 10),
        Chain::release(30, 10),
        [&] {
            EXPECT_TRUE(c.file->isVisible());
            // The count tells the two releases apart: the first one on File raises it to 1 and
            // leaves the submenu up, the second one closes the chain.
            EXPECT_EQ(OMTMenuItem::getReleaseCount(), 1);
        },
        Chain::press(30, 10),
        [&] { EXPECT_TRUE(c.file->isVisible()); },
        Chain::release(30, 10),
    });
    EXPECT_FALSE(c.file->isVisible());
    EXPECT_FALSE(OMTMenu::isModal());
    EXPECT_EQ(OMTMenuItem::getTrackingItem(), nullptr);
    EXPECT_EQ(c.world().getHitTrinket(), nullptr) << "the capture is released";
    // The pointer never went onto an item with a link, so closing this way must not count as a
    // choice.
    EXPECT_TRUE(c.log.lines.empty());
}

TEST(OMTMenuTrackTest, ChoosingClosesTheChainBeforeTheLinkFires)
{
    Chain c;
    c.play({
        Chain::press(30, 10),
        Chain::move(50, 30),
        [&] { EXPECT_TRUE(c.file->getItem(0)->isHighlighted()); },
        Chain::release(50, 30),
    });
    EXPECT_EQ(c.log.lines, std::vector<std::string>{"chose Open closed"});
    OMTMenuItem* open = c.file->getItem(0);
    // The choice is recorded up the whole chain: the bar names the same item as File does,
    // although Open is not one of the bar's own items.
    EXPECT_EQ(c.file->getChosenItem(), open);
    EXPECT_EQ(c.bar->getChosenItem(), open);
    EXPECT_FALSE(OMTMenu::isModal());
}

TEST(OMTMenuTrackTest, ASubmenuOpensAfterMoreThanThirtyTicksOfRest)
{
    Chain c;
    // Fetched before playing; the steps capture it by reference, and it outlives them because play
    // returns only when they are done.
    OMTMenuItem* moreItem = c.file->getItem(1);
    // The pointer comes to rest on More at 10000 ms, tick 600; each pass
    // moves the clock a millisecond.
    c.play({
        Chain::press(30, 10),
        Chain::clockAt(10000),
        Chain::move(50, 50),
        [&] { EXPECT_EQ(c.file->getPendingItem(), moreItem); },
        // More opens a menu of the third level: a release on it does nothing.
        Chain::release(50, 50),
        [&] { EXPECT_TRUE(c.file->isVisible()); },
        Chain::clockAt(10500),   // tick 630
        [&] { EXPECT_FALSE(c.more->isVisible()); },
        Chain::clockAt(10517),   // tick 631
        [&] {
            // Ticks run at 60 a second, rounded down: 10500 ms is tick 630, exactly 30 after the
            // rest began, and that is not enough. 10517 ms gives 631.02, so tick 631, and the
            // submenu opens. Since passes move the clock too, the 17 ms between the two leave
            // little room for more steps before the closed check.
            EXPECT_TRUE(c.more->isVisible());
            EXPECT_EQ(c.file->getCurrentItem(), moreItem);
            EXPECT_EQ(c.file->getPendingItem(), nullptr);
        },
        // Into the submenu: the item that opened it stays highlighted.
        Chain::move(130, 50),
        [&] {
            EXPECT_TRUE(moreItem->isHighlighted());
            EXPECT_TRUE(c.more->isVisible());
        },
        Chain::press(130, 50),
        Chain::release(130, 50),
    });
    EXPECT_EQ(c.log.lines, std::vector<std::string>{"chose Deep closed"});
    // The cast gives the braced list a single element type, without which the loop could not
    // deduce it. Every menu from More up to the bar must name Deep.
    for (OMTMenu* menu : {c.more, c.file, static_cast<OMTMenu*>(c.bar)})
        EXPECT_EQ(menu->getChosenItem(), c.more->getItem(0));
}

// Whether the stage stands still while a chain is open and comes back as
// it was.
TEST(OMTMenuTrackTest, TheModalStateSuspendsTheRestAndGivesEachTrinketItsOwnBitsBack)
{
    Chain c;
    // One counter for each history a hook can have: running before the menu opens, already
    // suspended then, and added while it is open.
    Counter before, stopped, during;
    OMIdleHook beforeHook(OMMethodLink<Counter>(&before, &Counter::run), 0);
    OMIdleHook stoppedHook(OMMethodLink<Counter>(&stopped, &Counter::run), 0);
    OMIdleHook duringHook(OMMethodLink<Counter>(&during, &Counter::run), 0);
    c.app().addIdleHook(&beforeHook);
    c.app().addIdleHook(&stoppedHook);
    stoppedHook.suspend();
    trinkettest::BoxTrinket* own = c.box("own", OMRect(300, 300, 320, 320));
    own->setFlags(OMTrinket::kNoDrag | OMTrinket::kNoKeys);
    trinkettest::BoxTrinket* plain = c.box("plain", OMRect(330, 300, 350, 320));
    trinkettest::BoxTrinket* made = nullptr;
    // Set after own and plain are made, so it does not touch their flags. It gives the world a
    // default that differs from the 0 expected during the modal state, so a missing restore would
    // show.
    c.world().setDefaultTrinketFlags(OMTrinket::kNoDoubleClick);
    const int32_t showCursors = c.world().getShowCursors();
    int ranBefore = 0;
    int ticks = 0;

    c.play({
        Chain::press(30, 10),
        [&] {
            // A failed ASSERT leaves only this step and the later ones still play. That is why the
            // pointer made is checked for null again before it is used at the end.
            ASSERT_TRUE(OMTMenu::isModal());
            EXPECT_EQ(own->getFlags(), OMTrinket::kAllFlags);
            EXPECT_EQ(plain->getFlags(), OMTrinket::kAllFlags);
            EXPECT_EQ(c.file->getItem(0)->getFlags(), 0) << "menu trinkets take input";
            EXPECT_EQ(c.world().getDefaultTrinketFlags(), 0);
            EXPECT_EQ(c.world().getShowCursors(), 0);
            made = c.box("made", OMRect(360, 300, 380, 320));
            EXPECT_EQ(made->getFlags(), 0) << "made while open";
            // Changed by hand during the modal state, so that the end of the test can tell whether
            // closing overwrites the flags of a trinket it had not saved.
            made->setFlags(OMTrinket::kNoTick);
            c.app().addIdleHook(&duringHook);
            ranBefore = before.runs;
            ticks = own->ticks;
        },
        [&] {
            // Four updates have passed since the numbers were noted, so equal counts mean the hook
            // and the box's ticks really stood still, while the hook added later went on running.
            EXPECT_EQ(before.runs, ranBefore);
            EXPECT_EQ(own->ticks, ticks);
            EXPECT_GT(during.runs, 0);
            EXPECT_TRUE(beforeHook.isSuspended());
            // Suspended by the test itself, so closing the chain must not wake it along with the
            // hooks the menu had stopped.
            duringHook.suspend();
        },
        Chain::release(300, 300),
    });
    ASSERT_FALSE(OMTMenu::isModal());
    EXPECT_FALSE(beforeHook.isSuspended());
    EXPECT_TRUE(stoppedHook.isSuspended()) << "suspended before: not ours to resume";
    EXPECT_TRUE(duringHook.isSuspended()) << "added while open: left alone";
    EXPECT_EQ(own->getFlags(), OMTrinket::kNoDrag | OMTrinket::kNoKeys);
    EXPECT_EQ(plain->getFlags(), 0);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getFlags(), OMTrinket::kNoTick);
    EXPECT_EQ(c.world().getDefaultTrinketFlags(), OMTrinket::kNoDoubleClick);
    EXPECT_EQ(c.world().getShowCursors(), showCursors);
    // The flags alone do not prove that the hook works again, so the loop runs and the count must
    // grow.
    c.run(2);
    EXPECT_GT(before.runs, ranBefore);
    for (auto* box : {own, plain, made})
        delete box;
}

TEST(OMTMenuTrackTest, DeletingAnOpenMenuGivesTheStageBack)
{
    MenuStage stage;
    Counter task;
    OMIdleHook hook(OMMethodLink<Counter>(&task, &Counter::run), 0);
    stage.app().addIdleHook(&hook);
    trinkettest::BoxTrinket* box = stage.box("box", OMRect(300, 300, 320, 320));
    auto* menu = new OMTMenu("Menu", nullptr, nullptr);
    menu->append("x", nullptr, nullptr);
    menu->moveTo(100, 100);
    menu->layout();
    // Opened by a direct call with no pointer or bar involved, so the modal state has to come from
    // open itself.
    menu->open();
    ASSERT_TRUE(OMTMenu::isModal());
    EXPECT_EQ(box->getFlags(), OMTrinket::kAllFlags);
    EXPECT_TRUE(hook.isSuspended());
    // No close call comes before this; deleting the open menu has to undo the modal state on its
    // own.
    menutest::deleteMenu(menu);
    EXPECT_FALSE(OMTMenu::isModal());
    EXPECT_EQ(box->getFlags(), 0);
    EXPECT_FALSE(hook.isSuspended());
    delete box;
}

TEST(OMTMenuTrackTest, AnOpenedTopMenuOpensItsSubmenuOnRestAndOpensOnlyOnce)
{
    MenuStage stage;
    MenuOwner owner{new OMTMenu(nullptr, nullptr, nullptr)};
    int opened = 0;
    struct Opened {
        int* count;
        void fire() { ++*count; }
    } notice{&opened};
    OMMethodLink<Opened> link(&notice, &Opened::fire);
    auto* sub = new OMTMenu("Sub", nullptr, &link);
    sub->append("x", nullptr, nullptr);
    owner.menu->setMenuLink(&link);
    owner.menu->appendMenu(sub);
    owner.menu->moveTo(100, 100);
    owner.menu->layout();
    owner.menu->open();
    // The second call meets an open menu and must not fire the links again. Both menus report to
    // the same counter, so a repeated notice would push it past 2.
    owner.menu->open();
    EXPECT_EQ(opened, 2) << "the menu and its submenu, once";
    EXPECT_TRUE(owner.menu->getTitleItem()->isHighlighted());
    EXPECT_TRUE(owner.menu->getItem(0)->isVisible());
    // One call on the top menu hides its items too and ends the modal state.
    owner.menu->closeAll();
    EXPECT_FALSE(owner.menu->isVisible());
    EXPECT_FALSE(owner.menu->getItem(0)->isVisible());
    EXPECT_FALSE(OMTMenu::isModal());
}

} // namespace
