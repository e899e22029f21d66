/*
 * Answers modal dialogs by pressing their controls in place of a user. answerDialog takes the next
 * id queued under the dialog's answerKey, falls back on the best exit button when there is none,
 * and presses it, again and again until the dialog has ended. The queued ids live in one shared
 * queue, filled from the setting at the first request and used up from the front. A changed
 * setting is therefore seen only after resetDialogAnswers.
 */
#include "host/ui/dialog_answers.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <deque>
#include <map>
#include <string_view>

#include "host/system/settings.h"
#include "host/ui/dialog.h"
#include "host/ui/dialog_window.h"
#include "host/ui/display.h"
#include "host/ui/headless/headless_display.h"
#include "host/ui/window.h"

namespace host {

namespace {

constexpr const char* kAnswersSetting = "dialog-answers";

// The ways out of a dialog, best first. Retry and Continue are never taken.
constexpr std::string_view kExitLabels[] = {"exit", "cancel", "abort", "no", "ok", "close", "quit"};

// The ids still to come per key, read from the setting at the first dialog.
struct AnswerQueue {
    // Kept apart from ids, as an empty map may also mean that the setting was read and held
    // nothing.
    bool loaded = false;
    std::map<std::string, std::deque<int>> ids;
};

AnswerQueue& answerQueue()
{
    static AnswerQueue queue;
    return queue;
}

std::string_view trimmed(std::string_view s)
{
    // The cast matters: isspace is undefined for a negative char.
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

std::optional<int> idOf(std::string_view text)
{
    const std::string s(trimmed(text));
    // Without this test strtol would turn an empty text into id 0.
    if (s.empty())
        return std::nullopt;
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    // The number must reach the end of the text, so "12x" is refused. The range takes both
    // spellings of a 16-bit id, -1 as well as 65535; an overflowing number comes back as the limit
    // of long and falls outside it or is refused.
    if (!end || *end != '\0' || v < -32768 || v > 65535)
        return std::nullopt;
    return int(v);
}

// "4011:1001,1002;box:7": entries that cannot be read are left out.
void load(AnswerQueue& queue)
{
    // Set even when the setting is empty, so that it is not read again for each dialog.
    queue.loaded = true;
    queue.ids.clear();
    const std::string setting = settings().get(kAnswersSetting, "");
    std::string_view rest = setting;
    while (!rest.empty()) {
        const size_t end = rest.find(';');
        const std::string_view entry = rest.substr(0, end);
        // The last entry has no semicolon; npos + 1 would wrap to 0 and the loop would never end.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        const size_t colon = entry.find(':');
        if (colon == std::string_view::npos)
            continue;
        const std::string key(trimmed(entry.substr(0, colon)));
        if (key.empty())
            continue;
        std::string_view list = entry.substr(colon + 1);
        while (!list.empty()) {
            const size_t comma = list.find(',');
            // Ids are appended, so "box:1;box:2" queues 1 and then 2, and "box:1,x,2" does the
            // same.
            if (const auto id = idOf(list.substr(0, comma)))
                queue.ids[key].push_back(*id);
            list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
        }
    }
}

// A button label as words: "E&xit" -> "exit", "OK..." -> "ok".
std::string plainLabel(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c != '&')
            out += char(std::tolower(static_cast<unsigned char>(c)));
    }
    std::string_view s = trimmed(out);
    while (!s.empty() && s.back() == '.')
        s.remove_suffix(1);
    return std::string(s);
}

} // namespace

bool dialogsAnswerThemselves()
{
    return dynamic_cast<HeadlessDisplay*>(&display()) != nullptr;
}

uint32_t dialogWaitMs()
{
    // Beyond half the clock's range a time cannot be told from one past.
    return std::min<uint32_t>(settings().milliseconds("dialog-wait").value_or(0), INT32_MAX);
}

std::optional<int> takeDialogAnswer(const std::string& key)
{
    AnswerQueue& queue = answerQueue();
    if (!queue.loaded)
        load(queue);
    const auto it = queue.ids.find(key);
    // A key whose ids are used up stays in the map with an empty queue.
    if (it == queue.ids.end() || it->second.empty())
        return std::nullopt;
    const int id = it->second.front();
    it->second.pop_front();
    return id;
}

int defaultDialogAnswer(HWND dialog)
{
    const DialogState* state = dialogState(dialog);
    if (!state)
        return IDCANCEL;
    int best = IDCANCEL;
    // One past the last rank, which is also what an unknown label gets, so such a button is never
    // chosen.
    size_t bestRank = std::size(kExitLabels);
    for (const auto& [control, id] : state->controls) {
        if (!isWindow(control) || !isDialogButton(control, true) || (getWindowStyle(control) & WS_DISABLED))
            continue;
        const std::string label = plainLabel(getWindowText(control));
        const auto found = std::find(std::begin(kExitLabels), std::end(kExitLabels), label);
        const size_t rank = size_t(found - std::begin(kExitLabels));
        // With "No" (rank 3) and "Cancel" (rank 1) Cancel wins; of two equal labels the first one
        // stays.
        if (rank < bestRank) {
            bestRank = rank;
            best = id;
        }
    }
    return best;
}

void pressDialogControl(HWND dialog, int id)
{
    HWND control = getDlgItem(dialog, id);
    if (control && getClassName(control) == kButtonClassName) {
        sendMessage(control, BM_CLICK, 0, 0);
        return;
    }
    // The id goes in the low 16 bits and the notification above them. The control is null when the
    // dialog has none with this id.
    const WPARAM command = WPARAM(uint16_t(id)) | (WPARAM(BN_CLICKED) << 16);
    sendMessage(dialog, WM_COMMAND, command, reinterpret_cast<LPARAM>(control));
}

void answerDialog(HWND dialog)
{
    for (int presses = 0; presses < kMaxDialogPresses; ++presses) {
        // Looked up anew each round, because a press runs handlers that may end or destroy the
        // dialog.
        DialogState* state = dialogState(dialog);
        if (!state || state->ended)
            return;
        const std::optional<int> given = takeDialogAnswer(state->answerKey);
        pressDialogControl(dialog, given ? *given : defaultDialogAnswer(dialog));
    }
    if (DialogState* state = dialogState(dialog); state && !state->ended)
        endDialog(dialog, -1);
}

void resetDialogAnswers()
{
    // The fresh queue has loaded unset, which makes the next request read the setting.
    answerQueue() = AnswerQueue();
}

} // namespace host
