#pragma once
// The new-player birthday screen, which a new player reaches from the
// sign-in screen's go: a character greets the child (by name when the name
// has a recorded sample) and asks for the birthday on a calendar of months
// and days; done stores it and runs the launch decision for a new player,
// Esc goes back to the sign-in screen.
#include <cstdint>

// The screen's layout record and the roles of its objects, by sequence id
// (a bare hot area with a negative id belongs to the object of its
// negation).
constexpr int16_t kBirthdayRecord = 4100;
constexpr int kBirthdayMaxObjects = 50;
enum : int16_t {
    kRoleMonthArrows = 4143,
    kRoleMonthName = 4144,
    kRoleDayMarker = 4145,
    kRoleDone = 4146,
    kRoleDay30 = 4147,
    kRoleDay31 = 4148,
};

// The greeting: hello, the child's name, then the question and the hints.
enum : int16_t {
    kSoundBirthdayHello = 4138,
    kSoundWhenBirthday = 4140,
    kSoundFindMonth = 4141,
    kSoundClickDay = 4142,
    kScriptNameSample = -9999,
    kFirstNameSample = 25001,
};

// The calendar: day d (0-based) in column d mod 7 and row d div 7; the
// marker 4 pixels up and left of its cell.
constexpr int16_t kCalendarLeft = 90;
constexpr int16_t kCalendarTop = 121;
constexpr int16_t kCellWidth = 65;
constexpr int16_t kCellHeight = 57;
constexpr int16_t kMarkerOffset = 4;

// January to December; February always 29 (no year is stored).
constexpr int16_t kDaysInMonth[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// The screen's states.
enum : int16_t {
    kBirthdayWaitSilence = -1,
    kBirthdayGreet = 0,
    kBirthdayGreeting = 1,
    kBirthdayWaiting = 2,
    kBirthdayDonePressed = 3,
    kBirthdayLeaving = 4,
};

void newUserDriver();

// What the screen holds, for tests.
struct BirthdayView {
    int16_t state;
    int16_t shownMonth;
    int16_t chosenMonth;
    int16_t chosenDay;
    int16_t nameSample;  // 0: none
};
BirthdayView birthdayView();
