#include "Creative/studiouserfile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Creative/calendar/monthpage.h"
#include "Creative/playersalert.h"
#include "Creative/savefailure.h"
#include "Creative/studiousers.h"
#include "host/system/eventlog.h"
#include "host/system/players_lock.h"

namespace {

constexpr size_t kHeaderSize = sizeof(StudioUserHeader);
constexpr size_t kRecordSize = sizeof(StudioUserRecord);
// A calendar page's picture: 14 built in, or the player's 28 pictures.
constexpr int32_t kBuiltInThemes = 14;
constexpr int32_t kPictureNumbers = 28;
// Each ring of saved pictures, and the calendar's month pages in use.
constexpr int32_t kRingSize = 14;

// The whole file, by the suite's one reader: one that is there but cannot
// be read, or whose read stops on an error, is Unreadable (logged), never
// a short or missing file.
host::FileRead readWholeFile(const std::string& name)
{
    return host::lookAtFile(name, UINT64_MAX);
}

void place(std::vector<uint8_t>& image, size_t offset, const void* data, size_t size)
{
    if (image.size() < offset + size)
        image.resize(offset + size, 0);
    std::memcpy(image.data() + offset, data, size);
}

// A new record: every field at its default, the birthday the players
// list's (0 when it gives none in range), each installed product counted
// as introduced.
StudioUserRecord newRecord()
{
    StudioUserRecord r;
    std::memset(&r, 0, sizeof r);
    r.birthMonth = ::birthMonth >= 0 && ::birthMonth <= 12 ? ::birthMonth : 0;
    r.birthDay = ::birthDay >= 0 && ::birthDay <= 31 ? ::birthDay : 0;
    for (int32_t i = 0; i < kProductCount; ++i)
        r.productIntroduced[i] = productFlags[i] ? 1 : 0;
    r.calendarVisits = -1;
    r.paintingVisits = -1;
    r.composerVisits = -1;
    r.rhythmVisits = -1;
    return r;
}

// A field's value, or the new record's when it lies outside lowest ...
// highest. Fields are taken and given by value: the record is packed.
template <typename Field>
Field bounded(Field value, int32_t lowest, int32_t highest, Field fresh, bool& mended)
{
    if (value >= lowest && value <= highest)
        return value;
    mended = true;
    return fresh;
}

// Flag bytes: only the bits in `bits` may be set, else the byte is 0.
void boundBits(uint8_t& flags, uint8_t bits, bool& mended)
{
    if ((flags & ~bits) != 0) {
        flags = 0;
        mended = true;
    }
}

// A month page: each field in its range; a sticker that is not one of the
// page's, or lies off the picture, and a mark of the wrong kind for its
// place go (a new record's pages are zero).
void boundPage(CalendarPage& page, bool& mended)
{
    using namespace calendarpage;
    page.monthIndex = bounded(page.monthIndex, 0, 11, 0, mended);
    // A built-in picture, or the player's picture 1-28 as 15-42.
    const int32_t theme = page.theme;
    page.theme = bounded(theme, 0, theme == kBuiltInThemes ? -1 : kBuiltInThemes + kPictureNumbers, 0, mended);
    page.stickerCount = bounded(page.stickerCount, 0, kMaxStickers, 0, mended);
    page.markCount = bounded(page.markCount, 0, kMaxMarks, 0, mended);
    for (CalendarSticker& s : page.stickers) {
        const bool inside = s.centreX >= kPictureLeft && s.centreX < kPictureRight && s.centreY >= kPictureTop &&
                            s.centreY < kPictureBottom;
        if (s.id != 0 && (s.id < kFirstSticker || s.id > kLastSticker || !inside)) {
            s = CalendarSticker{};
            mended = true;
        }
    }
    for (auto& row : page.cells) {
        for (CalendarCell& cell : row) {
            // Small marks 16700-16735, big marks 16736-16747.
            if (cell.smallMark != 0)
                cell.smallMark = bounded(cell.smallMark, kFirstMark, kFirstBigMark - 1, 0, mended);
            if (cell.bigMark != 0)
                cell.bigMark = bounded(cell.bigMark, kFirstBigMark, kLastMark, 0, mended);
        }
    }
}

} // namespace

StudioUserFile::StudioUserFile(const char* name)
{
    std::memset(&header, 0, sizeof header);
    std::memset(&record, 0, sizeof record);
    // A name that does not fit is no name: a cut one names another file.
    if (name && std::strlen(name) < kFileNameSize)
        fileName = name;
    openHeader();
    setDefaults();
}

StudioUserFile::~StudioUserFile()
{
    if (!headerChanged || fileName.empty() || unreadable || gone)
        return;
    host::FileRead image = readWholeFile(fileName);
    if (image.state == host::PlayersFileState::Read) {
        header.version = kVersion;
        place(image.bytes, 0, &header, kHeaderSize);
        store(image.bytes.data(), image.bytes.size());
    } else if (playerOnRoster(fileName)) {
        sayNotSaved(fileName);
    }
}

bool StudioUserFile::store(const void* data, size_t size)
{
    switch (savePlayerFile(fileName, data, size)) {
    case host::ChildSave::Saved:
        return true;
    case host::ChildSave::NotOnRoster:
        gone = true;
        return false;
    case host::ChildSave::NotSaved:
        break;
    }
    sayNotSaved(fileName);
    return false;
}

void StudioUserFile::newHeader()
{
    std::memset(&header, 0, sizeof header);
    header.version = kVersion;
    for (int16_t i = 0; i < 3; ++i)
        header.entries[i].slot = i;
}

void StudioUserFile::openHeader()
{
    headerChanged = 0;
    if (fileName.empty()) {
        newHeader();
        header.version = kVersionNoName;
        return;
    }
    // The whole file: the header's mend looks at the records it holds.
    const host::FileRead read = readWholeFile(fileName);
    if (read.state == host::PlayersFileState::Unreadable) {
        // The child's file is there: never replaced, nor written in this
        // run, and said once.
        newHeader();
        header.version = kVersionFileError;
        unreadable = true;
        alertPlayersFileNotRead(fileName);
        return;
    }
    const std::vector<uint8_t>& bytes = read.bytes;
    if (!takeHeader(bytes.data(), bytes.size())) {
        // A missing, short or foreign file starts again with a new header.
        newHeader();
        if (!store(&header, kHeaderSize) && !gone)
            header.version = kVersionFileError;
        headerChanged = 0;
    }
}

bool StudioUserFile::takeHeader(const uint8_t* data, size_t size)
{
    StudioUserHeader read;
    if (size < kHeaderSize)
        return false;
    std::memcpy(&read, data, kHeaderSize);
    if (read.version != kVersion)
        return false;
    header = read;
    // A header naming no record the file holds would lose the child's
    // record; it is mended here and written back with the record.
    if (mendHeader(size))
        headerChanged = 1;
    return true;
}

bool StudioUserFile::mendHeader(size_t fileSize)
{
    constexpr int32_t count = StudioUserHeader::kEntryCount;
    const int32_t current = header.currentEntry;
    if (current >= 0 && current < count) {
        // Slot 0 is read, or started when the file holds no record; another
        // slot only when the file holds it. Entries sharing a slot are the
        // usual shape (entry 3's slot is 0 in every file the program makes).
        const int16_t slot = header.entries[current].slot;
        if (slot == 0 || (slot > 0 && slot < count && fileSize > kHeaderSize + size_t(slot) * kRecordSize))
            return false;
    }
    // Otherwise the slot 0 record, the only one the program makes, through
    // the first entry naming it: no entry's slot is moved onto another's.
    for (int16_t i = 0; i < count; ++i) {
        if (header.entries[i].slot == 0) {
            header.currentEntry = i;
            return true;
        }
    }
    // No entry names slot 0: the current entry (0 when out of range) takes it.
    if (current < 0 || current >= count)
        header.currentEntry = 0;
    header.entries[header.currentEntry].slot = 0;
    return true;
}

void StudioUserFile::setDefaults()
{
    record = newRecord();
    recordChanged = 1;
}

int16_t StudioUserFile::getEntrySlot(int32_t entry) const
{
    if (entry < 0 || entry >= StudioUserHeader::kEntryCount)
        return -1;
    return header.entries[entry].slot;
}

bool StudioUserFile::mendRecord()
{
    const StudioUserRecord fresh = newRecord();
    StudioUserRecord& r = record;
    bool mended = false;
    r.tuneIndex = bounded(r.tuneIndex, 0, 8, fresh.tuneIndex, mended);
    for (int32_t i = 0; i < 5; ++i)
        r.toyStates[i] = bounded(r.toyStates[i], 0, 4, fresh.toyStates[i], mended);
    r.lastVisitDay = bounded(r.lastVisitDay, 0, 31, fresh.lastVisitDay, mended);
    // The zero-based month minus 1.
    r.lastVisitMonth = bounded(r.lastVisitMonth, -1, 10, fresh.lastVisitMonth, mended);
    r.birthMonth = bounded(r.birthMonth, 0, 12, fresh.birthMonth, mended);
    r.birthDay = bounded(r.birthDay, 0, 31, fresh.birthDay, mended);
    for (int32_t i = 0; i < kProductCount; ++i)
        r.productIntroduced[i] = bounded(r.productIntroduced[i], 0, 1, fresh.productIntroduced[i], mended);
    for (uint8_t& tried : r.triedFlags)
        tried = bounded(tried, 0, 1, uint8_t(0), mended);
    r.composerTempo = bounded(r.composerTempo, 0, 2, fresh.composerTempo, mended);
    for (uint8_t& feature : r.composerFeatures)
        feature = bounded(feature, 0, 1, uint8_t(0), mended);
    // -1 before the first visit, then each activity's turns.
    r.calendarVisits = bounded(r.calendarVisits, -1, 3, fresh.calendarVisits, mended);
    r.paintingVisits = bounded(r.paintingVisits, -1, 3, fresh.paintingVisits, mended);
    r.composerVisits = bounded(r.composerVisits, -1, 1, fresh.composerVisits, mended);
    r.rhythmVisits = bounded(r.rhythmVisits, -1, 3, fresh.rhythmVisits, mended);
    for (uint8_t* ring : {&r.calendarPictureCount, &r.calendarPictureLast, &r.paintingPictureCount,
                          &r.paintingPictureLast, &r.calendarLastPage})
        *ring = bounded(*ring, 0, kRingSize, uint8_t(0), mended);
    for (uint8_t& hint : r.calendarHints)
        hint = bounded(hint, 0, 1, uint8_t(0), mended);
    // Slot 0 is never used and stays zero; slots 1-14 hold the pages.
    static const CalendarPage blank{};
    if (std::memcmp(&r.calendarPages[0], &blank, sizeof blank) != 0) {
        r.calendarPages[0] = blank;
        mended = true;
    }
    for (int32_t slot = 1; slot < StudioUserRecord::kCalendarPages; ++slot)
        boundPage(r.calendarPages[slot], mended);
    // Tip bytes: used (0x40), given this visit (0x20); the first also one
    // bit per tool. The rhythm activity's features the same, without tools.
    for (size_t i = 0; i < sizeof r.paintingTips; ++i)
        boundBits(r.paintingTips[i], i == 0 ? 0x7F : 0x60, mended);
    for (uint8_t& feature : r.rhythmFeatures)
        boundBits(feature, 0x60, mended);
    return mended;
}

int64_t StudioUserFile::recordOffset() const
{
    // Only the slots the header's entries can own: a slot from a damaged
    // file must not send a read or write anywhere else in it.
    const int16_t slot = getEntrySlot(header.currentEntry);
    if (slot < 0 || slot >= StudioUserHeader::kEntryCount)
        return -1;
    return int64_t(kHeaderSize) + int64_t(slot) * int64_t(kRecordSize);
}

bool StudioUserFile::takeRecord(const uint8_t* data, size_t size)
{
    const int64_t offset = recordOffset();
    if (offset >= 0 && uint64_t(offset) < size) {
        // A short read leaves the rest of the record as it was.
        const size_t n = std::min(kRecordSize, size - size_t(offset));
        std::memcpy(&record, data + offset, n);
    }
    return mendRecord();
}

bool StudioUserFile::placeInto(std::vector<uint8_t>& image)
{
    const int64_t offset = recordOffset();
    if (offset < 0)
        return false;
    if (headerChanged) {
        header.version = kVersion;
        place(image, 0, &header, kHeaderSize);
    }
    place(image, size_t(offset), &record, kRecordSize);
    return true;
}

void StudioUserFile::readRecord()
{
    recordChanged = 0;
    if (fileName.empty() || unreadable || gone)
        return;
    const host::FileRead read = readWholeFile(fileName);
    if (read.state != host::PlayersFileState::Read)
        return;
    // A damaged or foreign record is mended before any activity reads it,
    // and the file holds it mended, with the header it was read through.
    if (takeRecord(read.bytes.data(), read.bytes.size()) || headerChanged)
        save();
}

void StudioUserFile::save()
{
    if (fileName.empty())
        return;
    // A file that could not be read was said as such: what is kept in
    // memory is lost, logged at each save.
    if (unreadable) {
        host::logEvent("save-failed", fileName);
        return;
    }
    // Removed while she plays: nothing of hers comes back (logged once).
    if (gone)
        return;
    host::FileRead read = readWholeFile(fileName);
    std::vector<uint8_t>& image = read.bytes;
    // Her file gone with her from the roster: nothing is said.
    if (read.state == host::PlayersFileState::Missing && !playerOnRoster(fileName)) {
        gone = true;
        return;
    }
    // A file that could not be made or read back is not saved to either;
    // nor is a record the header gives no place.
    if (read.state != host::PlayersFileState::Read || !placeInto(image)) {
        sayNotSaved(fileName);
        return;
    }
    // The header and the record reach the file together or not at all.
    if (!store(image.data(), image.size()))
        return;
    headerChanged = 0;
    recordChanged = 0;
}
