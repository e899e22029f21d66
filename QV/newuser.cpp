// The new-player birthday screen: the layout record's objects, the month
// arrows and name, the day cells and marker, the done button, the spoken
// greeting with the child's name, and the stored date.
#include "newuser.h"

#include "dispatch.h"
#include "namelists.h"
#include "players.h"
#include "qvcheck.h"
#include "qvres.h"
#include "signin.h"

#include "animlist.h"
#include "asequtil.h"
#include "graphhi.h"
#include "lipsutil.h"
#include "wapplic.h"

#include "formats/comb.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Opened in this order by newUserDriver and closed in reverse by disposeHandler; a file's index
// here is its index in screen.files.
constexpr const char* kFiles[3] = {"birthday", "bdspeech", "anames"};
constexpr int16_t kKeyEscape = 27;
// The month arrows rest on frame 2 and show 1 (next) or 3 (previous).
constexpr int16_t kArrowsRest = 2;
constexpr int16_t kArrowsNext = 1;
constexpr int16_t kArrowsPrevious = 3;
// A role object rests on frame 1 (the done button's end, the cells, the
// marker).
constexpr int16_t kRestFrame = 1;

// Read by stepScript one code at a time up to the closing 0. The name step stays in the list even
// for a child without a sample; it then passes in silence.
constexpr int16_t kGreeting[] = {kSoundBirthdayHello, kScriptNameSample, kSoundWhenBirthday, kSoundFindMonth,
                                 kSoundClickDay, 0};

// An entry of the layout record: an object with a picture, or a bare hot
// area (anim null) over its rectangle.
struct Entry {
    int16_t id = 0;
    FRAME area = {};
    A* anim = nullptr;
    // Points into gObject at this entry's own index, so the slots beside bare hot areas stay
    // unused.
    ACT* object = nullptr;
    int16_t step = 0;
    bool hidden = false;
    // Set while the animation plays through once; stepObjects clears it at the end, and the done
    // state waits for that.
    bool running = false;
};

struct Screen {
    int16_t files[3] = {};
    HGLOBAL recordHandle = nullptr;
    void* record = nullptr;
    Entry entries[kBirthdayMaxObjects];
    int count = 0;
    // Month and day count from 0 and are set or cleared together; -1 means no date is chosen.
    int16_t chosenMonth = -1;
    int16_t chosenDay = -1;
    int16_t shownMonth = 0;
    int16_t state = kBirthdayWaitSilence;
    bool finished = false;
    // The next code to read, or null when no script is running.
    const int16_t* script = nullptr;
    int16_t scriptWait = 0;
    int16_t nameSample = 0;
    bool oddFrame = false;
};

Screen screen;

int16_t roleOf(const Entry& e)
{
    return e.id > 0 ? e.id : int16_t(-e.id);
}

// The object with a picture playing a role; null when the record has none.
Entry* objectOf(int16_t role)
{
    for (int i = 0; i < screen.count; ++i)
        if (screen.entries[i].id == role && screen.entries[i].anim)
            return &screen.entries[i];
    return nullptr;
}

// Day 30 (the 31st) falls in column 2, row 4: its left edge is 90 + 2 * 65 = 220 and its top 121 +
// 4 * 57 = 349.
FRAME cellOf(int16_t day)
{
    const int16_t x = int16_t(kCalendarLeft + (day % 7) * kCellWidth);
    const int16_t y = int16_t(kCalendarTop + (day / 7) * kCellHeight);
    return FRAME{x, y, int16_t(x + kCellWidth), int16_t(y + kCellHeight)};
}

// The right and bottom edges are outside, so a point on the border of two calendar cells belongs
// to one of them.
bool inside(const FRAME& f, int16_t x, int16_t y)
{
    return x >= f.xL && x < f.xR && y >= f.yT && y < f.yB;
}

// A null entry is accepted, so callers can pass objectOf's result even when the record lacks that
// role. The running flag is left as it was.
void show(Entry* e, int16_t step, int16_t x, int16_t y)
{
    if (!e)
        return;
    e->step = step;
    e->hidden = false;
    cSetAnimPos(e->object, e->anim, step, x, y);
}

void show(Entry* e, int16_t step)
{
    if (e)
        show(e, step, e->object->x, e->object->y);
}

// Hidden: no cel, the place kept so that the update erases what it showed.
void hide(Entry* e)
{
    if (!e)
        return;
    e->hidden = true;
    // Without this an animation hidden halfway would go on from there once shown again.
    e->running = false;
    e->object->next->cel = kStepEnd;
}

// The month name, the marker (only in the chosen month) and the cells of
// days 30 and 31 for the shown month.
void followMonth()
{
    const int16_t days = kDaysInMonth[screen.shownMonth];
    // Frames count from 1 and months from 0, so January (0) shows frame 1.
    show(objectOf(kRoleMonthName), int16_t(screen.shownMonth + 1));
    Entry* marker = objectOf(kRoleDayMarker);
    if (screen.chosenDay >= 0 && screen.chosenMonth == screen.shownMonth && screen.chosenDay < days) {
        const FRAME cell = cellOf(screen.chosenDay);
        show(marker, kRestFrame, int16_t(cell.xL - kMarkerOffset), int16_t(cell.yT - kMarkerOffset));
    } else {
        hide(marker);
    }
    // February's 29 days hide both cells, April's 30 hide the second one, and January's 31 show
    // both.
    for (const auto& [role, day] : {std::pair{kRoleDay30, int16_t(30)}, std::pair{kRoleDay31, int16_t(31)}}) {
        Entry* cell = objectOf(role);
        if (days >= day)
            show(cell, kRestFrame);
        else
            hide(cell);
    }
}

// The name sample: the name's first word in the list of names with a
// sample, else its other form's entry there.
int16_t findNameSample(const char* name)
{
    // Each list is freed before the next is loaded, since there is one loaded list. With
    // "katie,kate" in the second list, a Katie missing from the first is looked up again as
    // "kate".
    loadNameList(kNamesWithSample);
    int16_t index = findName(name);
    freeNameList(kNamesWithSample);
    if (index < 0) {
        loadNameList(kOtherNameForms);
        char other[kSecondNameSize] = {};
        const int16_t line = findName(name);
        // The copy must come before the list is freed: secondName returns the loaded list's own
        // buffer, which freeNameList clears.
        if (line >= 0)
            std::strcpy(other, secondName(line));
        freeNameList(kOtherNameForms);
        if (other[0]) {
            loadNameList(kNamesWithSample);
            index = findName(other);
            freeNameList(kNamesWithSample);
        }
    }
    // The first line gives 25001, so 0 is free to mean that there is no sample.
    return index < 0 ? 0 : int16_t(kFirstNameSample + index);
}

// The chosen date from the player's value (name, zero, "MM/DD/00"); a date
// outside the calendar counts as none.
void readStoredDate()
{
    screen.chosenMonth = -1;
    screen.chosenDay = -1;
    const char* end = std::find(gUserData, gUserData + kPlayerValueSize, '\0');
    const size_t nameLength = size_t(end - gUserData);
    // The check below reads up to date[4], which is byte nameLength + 5 of the value, so the name
    // may take at most 26 of the 32 bytes. A value without a zero gives length 32 and stops here
    // too, before end + 1 is used.
    if (nameLength + 6 > size_t(kPlayerValueSize))
        return;
    const char* date = end + 1;
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (!digit(date[0]) || !digit(date[1]) || !digit(date[3]) || !digit(date[4]))
        return;
    // The "00/00/00" of a player without a birthday gives month -1 and is rejected below, while
    // "02/29/00" gives month 1, day 28 and is accepted.
    const int month = (date[0] - '0') * 10 + (date[1] - '0') - 1;
    const int day = (date[3] - '0') * 10 + (date[4] - '0') - 1;
    if (month < 0 || month > 11 || day < 0 || day >= kDaysInMonth[month])
        return;
    screen.chosenMonth = int16_t(month);
    screen.chosenDay = int16_t(day);
}

// The layout record's entries, at most 50; an entry whose picture cannot
// be loaded is left out.
void buildObjects(const formats::CombRecord& record)
{
    gAnimCount = 0;
    for (const formats::CombEntry& c : record.entries) {
        if (screen.count >= kBirthdayMaxObjects)
            break;
        Entry e;
        e.id = c.id;
        // The bottom edge may be negative in the record; its absolute value is the coordinate.
        e.area = FRAME{c.xL, c.yT, c.xR, int16_t(c.yB < 0 ? -c.yB : c.yB)};
        if (c.id > 0) {
            e.anim = AnimHeld(c.id) ? LoadAnimatingObject(c.id) : nullptr;
            // The count has not moved yet, so the next entry takes this place and the same gObject
            // slot.
            if (!e.anim)
                continue;
            e.object = &gObject[screen.count];
            e.step = c.id == kRoleMonthArrows ? kArrowsRest : kRestFrame;
            cInitImage(e.object, e.anim, c.xL, c.yT, e.step);
            cAddAnim(e.object);
        }
        screen.entries[screen.count++] = e;
    }
}

void drawObjects()
{
    // The first drawing, after followMonth has set the next frames. Copying next to curr also
    // gives mouseHandler the rectangles it tests clicks against.
    for (int i = 0; i < screen.count; ++i) {
        Entry& e = screen.entries[i];
        if (!e.anim)
            continue;
        *e.object->curr = *e.object->next;
        if (!e.hidden)
            cDrawAnim(e.object);
    }
}

void stopSpeechOnInput()
{
    // The state is not changed here: idleHandler finds silence on its next pass and starts the
    // greeting. The click or key itself has no other effect.
    SoundStop();
}

// Every second frame: running animations show their next frame and rest
// on frame 1 at their end; the arrows go back to frame 2.
void stepObjects()
{
    screen.oddFrame = !screen.oddFrame;
    if (screen.oddFrame)
        return;
    for (int i = 0; i < screen.count; ++i) {
        Entry& e = screen.entries[i];
        if (!e.anim || e.hidden)
            continue;
        if (e.id == kRoleMonthArrows) {
            if (e.step != kArrowsRest)
                show(&e, kArrowsRest);
            continue;
        }
        if (!e.running)
            continue;
        const int16_t next = int16_t(e.step + 1);
        // A negative answer for the following step marks the end of the sequence, so its length
        // need not be known here.
        if (cGetAnimFrame(nullptr, e.anim, next, 0, 0) < 0) {
            e.running = false;
            show(&e, kRestFrame);
        } else {
            show(&e, next);
        }
    }
}

// One step of the speech script; a step waits while a sound plays.
void stepScript()
{
    if (!screen.script || SoundTest() != 0)
        return;
    // Reached only in silence, so a pause starts counting after the sound before it has ended.
    if (screen.scriptWait > 0) {
        --screen.scriptWait;
        return;
    }
    const int16_t code = *screen.script++;
    if (code == 0) {
        // This case must come before the test for negative codes, or -9999 would be taken as a
        // pause of 9999 passes.
        screen.script = nullptr;
    } else if (code == kScriptNameSample) {
        if (screen.nameSample)
            SoundStart(screen.nameSample);
    } else if (code < 0) {
        // A negative code is a pause: -20 would let 20 silent passes go by before the next code is
        // read.
        screen.scriptWait = int16_t(-code);
    } else if (code > 10) {
        SoundStart(code);
    }
}

void leave()
{
    // The state stays at kBirthdayLeaving, so idleHandler may call this again; the flag keeps the
    // date from being stored and the launch from being decided twice.
    if (screen.finished)
        return;
    screen.finished = true;
    if (screen.chosenMonth >= 0 && screen.chosenDay >= 0) {
        char date[16];
        // Month 1 and day 28 become "02/29/00", the form readStoredDate takes apart. Without a
        // chosen date the stored value is left alone and the launch decision still runs.
        std::snprintf(date, sizeof date, "%02d/%02d/00", screen.chosenMonth + 1, screen.chosenDay + 1);
        gSetBirthday(date);
    }
    launchAfterSignin(1);
}

void idleHandler()
{
    if (screen.state == kBirthdayWaitSilence && SoundTest() == 0)
        screen.state = kBirthdayGreet;
    // The new steps are set before cUpdateAnim, so they appear in this same pass. The script runs
    // before the switch, so a greeting set up below speaks its first sound one pass later.
    stepObjects();
    cUpdateAnim();
    stepScript();
    switch (screen.state) {
    case kBirthdayGreet:
        screen.script = kGreeting;
        screen.scriptWait = 0;
        screen.state = kBirthdayGreeting;
        break;
    case kBirthdayGreeting:
        // This state lasts a single pass; the script goes on speaking while the screen already
        // waits for input.
        screen.state = kBirthdayWaiting;
        break;
    case kBirthdayDonePressed: {
        const Entry* done = objectOf(kRoleDone);
        // Leaving waits until stepObjects has played the button to its end; a record without a
        // button picture leaves without that wait.
        if (!done || !done->running)
            screen.state = kBirthdayLeaving;
        break;
    }
    case kBirthdayLeaving:
        leave();
        break;
    default:
        break;
    }
}

void turnMonth(Entry& arrows, int16_t y, const FRAME& area)
{
    // The upper half of the clicked area goes forward: for an area from 100 to 200, y = 149 is the
    // next month and y = 150 the previous one.
    if (y < (area.yT + area.yB) / 2) {
        screen.shownMonth = int16_t((screen.shownMonth + 1) % 12);
        show(&arrows, kArrowsNext);
    } else {
        // Adding 11 steps back without a negative remainder: January (0) becomes 11, December.
        screen.shownMonth = int16_t((screen.shownMonth + 11) % 12);
        show(&arrows, kArrowsPrevious);
    }
    followMonth();
}

void mouseHandler()
{
    if (screen.state == kBirthdayWaitSilence) {
        stopSpeechOnInput();
        return;
    }
    // Once done is pressed the date is fixed and further clicks are ignored.
    if (screen.state >= kBirthdayDonePressed)
        return;
    const int16_t x = gMouseX;
    const int16_t y = gMouseY;
    // Day cells go before the objects. A cell beyond the shown month's last day is not tested, so
    // a click there falls through to the entries below.
    for (int16_t day = 0; day < kDaysInMonth[screen.shownMonth]; ++day) {
        if (!inside(cellOf(day), x, y))
            continue;
        screen.chosenDay = day;
        screen.chosenMonth = screen.shownMonth;
        followMonth();
        return;
    }
    // Backwards, so that of overlapping entries the one drawn later by drawObjects gets the click.
    // The first hit ends the search even when its role does nothing.
    for (int i = screen.count - 1; i >= 0; --i) {
        Entry& e = screen.entries[i];
        if (e.hidden)
            continue;
        // A pictured object is hit where its current frame lies, a bare area by the record's
        // rectangle.
        const FRAME area = e.anim ? e.object->curr->f : e.area;
        if (!inside(area, x, y))
            continue;
        const int16_t role = roleOf(e);
        if (role == kRoleMonthArrows) {
            // A click on a bare area (-4143) moves the pictured arrows (4143), but the halves are
            // measured on the area clicked.
            Entry* arrows = e.anim ? &e : objectOf(kRoleMonthArrows);
            if (arrows)
                turnMonth(*arrows, y, area);
        } else if (role == kRoleDone) {
            if (Entry* done = e.anim ? &e : objectOf(kRoleDone))
                done->running = true;
            screen.state = kBirthdayDonePressed;
        }
        return;
    }
}

void keyHandler()
{
    if (screen.state == kBirthdayWaitSilence) {
        stopSpeechOnInput();
        return;
    }
    // Going back does not pass through leave(), so a date chosen here is not stored. After done
    // the key is ignored.
    if (screen.state < kBirthdayDonePressed && gEventCode == kKeyEscape)
        gMainNewProc = launcherSigninDriver;
}

void disposeHandler()
{
    ResetHandlers();
    SoundStop();
    // The animation list is emptied before the pictures its objects use are unloaded.
    gAnimCount = 0;
    for (int i = 0; i < screen.count; ++i)
        UnloadAnimatingObject(screen.entries[i].anim);
    screen.count = 0;
    if (screen.record)
        resUnload(screen.record);
    screen.record = nullptr;
    screen.recordHandle = nullptr;
    // Last, after the pictures and the record taken from resources have been given up; a zero
    // entry is a file that was not opened.
    for (int i = 2; i >= 0; --i)
        if (screen.files[i])
            resCloseFile(screen.files[i]);
}

} // namespace

void newUserDriver()
{
    // Clears what an earlier visit left, including the finished flag, which would otherwise keep
    // leave() from acting.
    screen = Screen();
    for (int i = 0; i < 3; ++i)
        screen.files[i] = resOpenFile(kFiles[i]);

    // One byte more than the value, so the name ends in a zero even if the value fills its 32
    // bytes. The zero after the name keeps the date out of the search.
    char name[kPlayerValueSize + 1] = {};
    std::memcpy(name, gUserData, kPlayerValueSize);
    screen.nameSample = findNameSample(name);

    formats::CombRecord record;
    resLoad("COMB", kBirthdayRecord, &screen.recordHandle, &screen.record);
    // When the record is missing or cannot be parsed, record stays empty and the screen is built
    // without objects.
    if (screen.record) {
        const formats::ByteView bytes{static_cast<const uint8_t*>(screen.record), xSizeResource(screen.recordHandle)};
        if (auto parsed = formats::parseComb(bytes, formats::ByteOrder::Little))
            record = std::move(*parsed);
    }
    DrawBackgroundScreen(record.sceneID, record.sceneID);
    buildObjects(record);

    // The order matters: the stored date decides the month shown first, followMonth needs the
    // objects built above, and drawObjects shows the frames followMonth has set.
    readStoredDate();
    screen.shownMonth = screen.chosenMonth >= 0 ? screen.chosenMonth : 0;
    followMonth();
    drawObjects();

    screen.state = kBirthdayWaitSilence;
    SetupHandlers(keyHandler, mouseHandler, disposeHandler, idleHandler);
}

BirthdayView birthdayView()
{
    return {screen.state, screen.shownMonth, screen.chosenMonth, screen.chosenDay, screen.nameSample};
}
