#pragma once
// Dialog tests: templates from the writer, a scripted user standing in for
// the display (each pass of the program's loop runs its next action: mouse
// and keys through host/ui/input.h, as a window back-end would), and the
// host event log read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/system/clock.h"
#include "host/system/eventlog.h"
#include "host/system/input_state.h"
#include "host/system/settings.h"
#include "host/ui/cursor.h"
#include "host/ui/dialog.h"
#include "host/ui/dialog_answers.h"
#include "host/ui/display.h"
#include "host/ui/input.h"
#include "host/ui/queue.h"
#include "host/ui/window.h"
#include "tests/host/temp_folder.h"
#include "tests/host/uitest.h"
#include "tools/lib/dialog_template_writer.h"

namespace dialogtest {

inline tools::DialogControl control(uint16_t atom, uint32_t style, int id, const char* text, int16_t x, int16_t y,
                                    int16_t cx, int16_t cy)
{
    tools::DialogControl c;
    c.windowClass.ordinal = atom;
    c.style = 0x50000000u | style;
    c.id = uint32_t(id);
    c.title.text = text;
    c.x = x;
    c.y = y;
    c.cx = cx;
    c.cy = cy;
    return c;
}

inline constexpr uint32_t kTabStop = 0x10000;

// A question dialog: a text, a check box (1601) and Retry (1001, the
// default) and Exit (1002) buttons.
inline tools::DialogResource questionDialog(bool extended = false, bool font = true)
{
    tools::DialogResource d;
    d.extended = extended;
    d.style = 0x80C80080;  // popup, caption, system menu, modal frame
    d.cx = 200;
    d.cy = 80;
    d.title = "Question";
    if (font)
        d.font = tools::DialogFont{8, 400, false, 1, "MS Sans Serif"};
    d.controls = {
        control(0x82, 0x0, -1, "Read && &think", 10, 10, 180, 8),
        control(0x80, 0x3 | kTabStop, 1601, "&Keep", 10, 30, 100, 10),
        control(0x80, 0x1 | kTabStop, 1001, "&Retry", 40, 56, 50, 14),
        control(0x80, 0x0 | kTabStop, 1002, "E&xit", 110, 56, 50, 14),
    };
    return d;
}

// A dialog of push buttons with these labels, ids 101, 102, ...
inline tools::DialogResource buttonsDialog(const std::vector<const char*>& labels)
{
    tools::DialogResource d;
    d.style = 0x80C80080;
    d.cx = 300;
    d.cy = 40;
    d.title = "Buttons";
    d.font = tools::DialogFont{8, 0, false, 1, "MS Sans Serif"};
    int16_t x = 4;
    int id = 101;
    for (const char* label : labels) {
        d.controls.push_back(control(0x80, kTabStop, id++, label, x, 10, 50, 14));
        x += 56;
    }
    return d;
}

inline std::vector<uint8_t> bytesOf(const tools::DialogResource& d)
{
    return tools::writeDialogTemplate(d);
}

// What a test's dialog procedure saw, and how it ends dialogs: 1 and 1001
// end with 2, 1002 with 1, 2 (Escape) with 0; 1601 only counts.
struct Record {
    std::vector<uint32_t> messages;   // WM_SETFONT, WM_INITDIALOG, WM_COMMAND
    std::vector<int> commands;
    int initFocus = 0;                   // the id of the control to focus
    host::LPARAM initParam = 0;
    bool fontBeforeInit = false;
    std::vector<uint32_t> checkStates;   // of 1601, at each of its commands
    bool neverEnds = false;
    // A window whose disabled state is noted at each command.
    host::HWND owner = nullptr;
    std::vector<bool> ownerDisabled;
};

inline Record& record()
{
    static Record r;
    return r;
}

inline host::INT_PTR recordingProc(host::HWND dialog, uint32_t message, host::WPARAM wParam, host::LPARAM lParam)
{
    Record& r = record();
    switch (message) {
    case host::WM_SETFONT:
        r.messages.push_back(message);
        r.fontBeforeInit = std::find(r.messages.begin(), r.messages.end(), host::WM_INITDIALOG) == r.messages.end();
        return 0;
    case host::WM_INITDIALOG:
        r.messages.push_back(message);
        r.initFocus = host::getDlgCtrlID(reinterpret_cast<host::HWND>(wParam));
        r.initParam = lParam;
        return 1;
    case host::WM_COMMAND: {
        r.messages.push_back(message);
        const int id = host::loWord(wParam);
        r.commands.push_back(id);
        if (r.owner)
            r.ownerDisabled.push_back((host::getWindowStyle(r.owner) & host::WS_DISABLED) != 0);
        if (r.neverEnds)
            return 1;
        switch (id) {
        case 1:
        case 1001: host::endDialog(dialog, 2); return 1;
        case 1002: host::endDialog(dialog, 1); return 1;
        case 2: host::endDialog(dialog, 0); return 1;
        case 1601: r.checkStates.push_back(host::isDlgButtonChecked(dialog, 1601)); return 1;
        default: return 0;
        }
    }
    default:
        return 0;
    }
}

// The user, one action per pass of the loop. When the actions run out while
// the program still waits, the test fails and the loop is ended by WM_QUIT.
class ScriptedUser : public host::Display {
public:
    using Action = std::function<void()>;

    explicit ScriptedUser(std::vector<Action> actions) : actions_(std::move(actions)) {}

    void beginPass() override
    {
        if (next_ < actions_.size())
            actions_[next_++]();
    }
    void waitForInput(bool block) override
    {
        if (block && next_ >= actions_.size() && !gaveUp_) {
            gaveUp_ = true;
            ADD_FAILURE() << "the program still waits after the last action";
            host::postQuitMessage(99);
        }
    }
    bool done() const { return next_ >= actions_.size(); }

private:
    std::vector<Action> actions_;
    size_t next_ = 0;
    bool gaveUp_ = false;
};

// The dialog being shown (the active window).
inline host::HWND activeDialog()
{
    return host::getActiveWindow();
}

inline host::POINT centreOf(host::HWND w)
{
    const host::RECT r = host::getWindowRect(w);
    return host::POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

inline ScriptedUser::Action moveTo(int id)
{
    return [id] {
        const host::POINT p = centreOf(host::getDlgItem(activeDialog(), id));
        host::inputMouseMove(p.x, p.y);
    };
}
inline ScriptedUser::Action moveToPoint(int32_t x, int32_t y)
{
    return [x, y] { host::inputMouseMove(x, y); };
}
inline ScriptedUser::Action press(bool down)
{
    return [down] { host::inputMouseButton(host::MouseButton::Left, down); };
}
inline std::vector<ScriptedUser::Action> click(int id)
{
    return {moveTo(id), press(true), press(false)};
}
inline std::vector<ScriptedUser::Action> key(int virtualKey)
{
    return {[virtualKey] { host::inputKey(virtualKey, true); }, [virtualKey] { host::inputKey(virtualKey, false); }};
}
inline std::vector<ScriptedUser::Action> withKey(int modifier, int virtualKey)
{
    return {[modifier] { host::inputKey(modifier, true); }, [virtualKey] { host::inputKey(virtualKey, true); },
            [virtualKey] { host::inputKey(virtualKey, false); }, [modifier] { host::inputKey(modifier, false); }};
}

inline std::vector<ScriptedUser::Action> join(std::initializer_list<std::vector<ScriptedUser::Action>> parts)
{
    std::vector<ScriptedUser::Action> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A fresh window system, settings and event log for each test; the display
// is headless unless a test installs a scripted user.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedSettings_ = host::settings();
        useSettings({});
        record() = Record();
    }
    void TearDown() override
    {
        world_.reset();
        host::openEventLog("");
        host::useSettings(savedSettings_);
        host::resetDialogAnswers();
    }

    // Settings for the test, with the event log in the test's folder.
    void useSettings(std::map<std::string, std::string> pairs)
    {
        pairs["event-log"] = folder_ / "events.log";
        host::useSettings(host::Settings::fromPairs(pairs));
        host::openEventLog(folder_ / "events.log");
        host::resetDialogAnswers();
    }

    // Replaces the headless display with a scripted user.
    ScriptedUser& user(std::vector<ScriptedUser::Action> actions)
    {
        auto u = std::make_unique<ScriptedUser>(std::move(actions));
        ScriptedUser* raw = u.get();
        host::useDisplay(std::move(u));
        return *raw;
    }

    // The event log's lines of one kind, without their times.
    std::vector<std::string> logged(const std::string& kind)
    {
        std::vector<std::string> out;
        const std::string text = hosttest::readText(folder_ / "events.log");
        size_t at = 0;
        while (at < text.size()) {
            size_t end = text.find('\n', at);
            if (end == std::string::npos)
                end = text.size();
            const std::string line = text.substr(at, end - at);
            at = end + 1;
            const size_t space = line.find(' ');
            if (space != std::string::npos && line.compare(space + 1, kind.size() + 1, kind + " ") == 0)
                out.push_back(line.substr(space + kind.size() + 2));
        }
        return out;
    }

    host::INT_PTR run(const tools::DialogResource& d, host::HWND owner = nullptr, host::LPARAM param = 0,
                      int32_t number = 9)
    {
        const std::vector<uint8_t> bytes = bytesOf(d);
        return host::dialogBoxIndirectParam(bytes.data(), bytes.size(), owner, &recordingProc, param, number);
    }

    hosttest::TempFolder folder_;
    std::unique_ptr<uitest::HeadlessWorld> world_ = std::make_unique<uitest::HeadlessWorld>();

private:
    host::Settings savedSettings_ = host::Settings::fromPairs({});
};

} // namespace dialogtest
