#pragma once
// The studio user file: everything the activities remember about one
// player between runs, in users\<key>.dat under the install folder. An
// 86-byte header of named entries, each owning a record slot, then the
// 11778-byte records; the program uses the current entry's record only.
// Little-endian and packed, as stored.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

static_assert(std::endian::native == std::endian::little, "the file's fields are read as they lie");

#pragma pack(push, 1)

struct StudioUserEntry {
    char name[16];  // zero-terminated
    uint16_t value;
    int16_t slot;   // the record slot that belongs to the entry
};

struct StudioUserHeader {
    static constexpr int32_t kEntryCount = 4;
    uint16_t version;  // 272 in a file
    int16_t entryCount;
    int16_t currentEntry;
    StudioUserEntry entries[kEntryCount];
};

// A saved calendar month page (32-bit values).
struct CalendarSticker {
    int32_t id;  // 0: an empty entry
    int32_t centreX;
    int32_t centreY;
    int32_t depth;
};

struct CalendarCell {
    int32_t smallMark;  // 0: none
    int32_t bigMark;
};

struct CalendarPage {
    static constexpr int32_t kStickers = 30;
    static constexpr int32_t kRows = 5;
    static constexpr int32_t kColumns = 7;  // Sunday to Saturday
    int32_t monthIndex;  // 0-11
    int32_t year;
    int32_t theme;  // 0-13 built in, 14 and above the player's picture theme - 14
    int32_t stickerCount;
    int32_t markCount;
    CalendarSticker stickers[kStickers];
    CalendarCell cells[kRows][kColumns];
};

// One record; each field belongs to the activity that names it.
struct StudioUserRecord {
    static constexpr int32_t kCalendarPages = 15;
    int16_t unused0[3];
    // The clubhouse: the player's tune 0-8 (8: none; also the calendar's and
    // free painting's song), its five toys' states, the last visit (month
    // stored as the zero-based month minus 1).
    int16_t tuneIndex;
    int16_t toyStates[5];
    int16_t lastVisitDay;
    int16_t lastVisitMonth;
    int16_t lastVisitYear;
    // The player's birthday, 0 when unknown.
    int16_t birthMonth;
    int16_t birthDay;
    int16_t unused28;
    // The clubhouse: each sibling product introduced; things tried (the four
    // activity doors, a product started, a toy, the tune player).
    uint8_t productIntroduced[4];
    uint8_t triedFlags[7];
    // The music composer: tempo 0-2 and its seven features used.
    int16_t composerTempo;
    uint8_t composerFeatures[7];
    // Visit counters, -1 before the first visit.
    int8_t calendarVisits;
    int8_t paintingVisits;
    int8_t composerVisits;
    int8_t rhythmVisits;
    // Saved pictures: count (at most 14) and last position 1-14 of each ring.
    uint8_t calendarPictureCount;
    uint8_t calendarPictureLast;
    uint8_t paintingPictureCount;
    uint8_t paintingPictureLast;
    // The calendar: last month page slot 1-14, its hints given, its pages
    // (slots 1-14 used, slot 0 stays zero).
    uint8_t calendarLastPage;
    uint8_t calendarHints[6];
    CalendarPage calendarPages[kCalendarPages];
    // Free painting's tip bytes and the rhythm activity's features used.
    uint8_t paintingTips[8];
    uint8_t rhythmFeatures[5];
};

#pragma pack(pop)

static_assert(sizeof(StudioUserEntry) == 20);
static_assert(sizeof(StudioUserHeader) == 86);
static_assert(offsetof(StudioUserHeader, entries) == 6);
static_assert(sizeof(CalendarPage) == 780);
static_assert(offsetof(CalendarPage, stickers) == 20 && offsetof(CalendarPage, cells) == 500);
static_assert(sizeof(StudioUserRecord) == 11778);
static_assert(offsetof(StudioUserRecord, tuneIndex) == 6);
static_assert(offsetof(StudioUserRecord, toyStates) == 8);
static_assert(offsetof(StudioUserRecord, lastVisitDay) == 18);
static_assert(offsetof(StudioUserRecord, lastVisitMonth) == 20);
static_assert(offsetof(StudioUserRecord, lastVisitYear) == 22);
static_assert(offsetof(StudioUserRecord, birthMonth) == 24);
static_assert(offsetof(StudioUserRecord, birthDay) == 26);
static_assert(offsetof(StudioUserRecord, productIntroduced) == 30);
static_assert(offsetof(StudioUserRecord, triedFlags) == 34);
static_assert(offsetof(StudioUserRecord, composerTempo) == 41);
static_assert(offsetof(StudioUserRecord, composerFeatures) == 43);
static_assert(offsetof(StudioUserRecord, calendarVisits) == 50);
static_assert(offsetof(StudioUserRecord, paintingVisits) == 51);
static_assert(offsetof(StudioUserRecord, composerVisits) == 52);
static_assert(offsetof(StudioUserRecord, rhythmVisits) == 53);
static_assert(offsetof(StudioUserRecord, calendarPictureCount) == 54);
static_assert(offsetof(StudioUserRecord, calendarPictureLast) == 55);
static_assert(offsetof(StudioUserRecord, paintingPictureCount) == 56);
static_assert(offsetof(StudioUserRecord, paintingPictureLast) == 57);
static_assert(offsetof(StudioUserRecord, calendarLastPage) == 58);
static_assert(offsetof(StudioUserRecord, calendarHints) == 59);
static_assert(offsetof(StudioUserRecord, calendarPages) == 65);
static_assert(offsetof(StudioUserRecord, paintingTips) == 11765);
static_assert(offsetof(StudioUserRecord, rhythmFeatures) == 11773);

class StudioUserFile {
public:
    static constexpr uint16_t kVersion = 272;
    // In memory only: the file could not be read or written, or has no name.
    static constexpr uint16_t kVersionFileError = uint16_t(-1);
    static constexpr uint16_t kVersionNoName = uint16_t(-2);
    static constexpr size_t kFileNameSize = 256;

    // Opens the header (a missing, short or foreign file is made new with a
    // header only), then gives the record its defaults. A file that is there
    // but cannot be read (no permission, a read that stops on an error) is
    // said once ("Unable to read FILE", logged with why) and neither
    // replaced nor written in this run: the record stays in memory.
    explicit StudioUserFile(const char* fileName);
    // Writes the header when it has changed; the record is not written.
    ~StudioUserFile();
    StudioUserFile(const StudioUserFile&) = delete;
    StudioUserFile& operator=(const StudioUserFile&) = delete;

    // Reads the current record from the file; a short read leaves the rest
    // as it was. A field outside its owner's range takes the value a new
    // record has, and a record so mended, or read through a mended header,
    // is saved at once with the header.
    void readRecord();
    // Writes the header when it has changed, then the current record, the
    // whole file at once. A file that cannot be opened or written, or a
    // record with no place in it, is said (sayNotSaved); a player the
    // roster no longer holds gets nothing saved (savePlayerFile).
    void save();

    // The steps above on the file's bytes, in memory.
    // The header from the first 86 bytes of the file's `size`, brought to
    // name a record the file holds (headerChanged then set); false, with
    // the header untouched, when they are short or not this program's.
    bool takeHeader(const uint8_t* data, size_t size);
    // The current record from the bytes (a short read leaves the rest as it
    // was), brought into range; true when a field was mended.
    bool takeRecord(const uint8_t* data, size_t size);
    // The file's bytes with the header (when changed) and the current record
    // in place; false, with the bytes untouched, when the record has no
    // place.
    bool placeInto(std::vector<uint8_t>& image);
    int16_t getCurrentEntry() const { return header.currentEntry; }
    // The entry's record slot; -1 for an entry outside the header.
    int16_t getEntrySlot(int32_t entry) const;

    StudioUserHeader header;
    int16_t headerChanged = 0;
    std::string fileName;
    // The file is there but could not be read: nothing is written to it.
    bool unreadable = false;
    // The roster no longer holds the player (removed while she plays):
    // nothing is saved for her again in this run, and nothing is said.
    bool gone = false;
    int16_t recordChanged = 0;
    StudioUserRecord record;

private:
    // Saves the file's bytes for the player: false when not saved, said
    // unless she is gone.
    bool store(const void* data, size_t size);
    void openHeader();
    void newHeader();
    // The record used is one the file holds (a file of `fileSize` bytes
    // holds record N when it reaches past the record's start; a record cut
    // short is read as far as it goes). A current entry 0-3 whose slot is 0
    // or names a record held is kept; any other uses the slot 0 record (a
    // fresh one when the file holds none): the current entry becomes the
    // first entry naming slot 0, or, when none does, takes slot 0 itself.
    // True when the header was mended.
    bool mendHeader(size_t fileSize);
    void setDefaults();
    // Brings every field of the record into its range; true when one was
    // outside.
    bool mendRecord();
    // The current record's offset in the file; -1 when its slot is not one
    // the header's entries can own.
    int64_t recordOffset() const;
};

