#include "Creative/studiouserfile.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <vector>

#include "Creative/studiousers.h"
#include "host/system/ending.h"
#include "host/system/eventlog.h"
#include "host/system/paths.h"
#include "host/system/safe_save.h"
#include "omalert.h"
#include "omapp.h"

namespace {

// The engine's alert for players' data that could not be saved.
constexpr uint32_t kFailureAlertFlags = 0x3000;
constexpr const char* kFailureCaption = "TAVRIN Fatal Error!";

constexpr size_t kHeaderSize = sizeof(StudioUserHeader);
constexpr size_t kRecordSize = sizeof(StudioUserRecord);

// The whole file; false when it cannot be opened.
bool readWholeFile(const std::string& name, std::vector<uint8_t>& bytes)
{
    std::FILE* file = host::openFile(name, "rb");
    if (!file)
        return false;
    bytes.clear();
    uint8_t block[16384];
    for (size_t n; (n = std::fread(block, 1, sizeof block, file)) > 0;)
        bytes.insert(bytes.end(), block, block + n);
    std::fclose(file);
    return true;
}

void place(std::vector<uint8_t>& image, size_t offset, const void* data, size_t size)
{
    if (image.size() < offset + size)
        image.resize(offset + size, 0);
    std::memcpy(image.data() + offset, data, size);
}

// A save that failed: logged each time, said on screen once a run for each
// file (while the program is there to show it and not ending). The file on
// disk stays as it was.
void sayNotSaved(const std::string& name)
{
    static std::set<std::string> said;
    host::logEvent("save-failed", name);
    if (OMApp::getApp() && !host::endingUnderway() && said.insert(name).second)
        alertBox(("Unable to save " + name).c_str(), kFailureAlertFlags, kFailureCaption);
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
    if (!headerChanged || fileName.empty())
        return;
    std::vector<uint8_t> image;
    bool saved = readWholeFile(fileName, image);
    if (saved) {
        header.version = kVersion;
        place(image, 0, &header, kHeaderSize);
        saved = host::safeSave(fileName, image.data(), image.size());
    }
    if (!saved)
        sayNotSaved(fileName);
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
    if (std::FILE* file = host::openFile(fileName, "rb")) {
        if (std::fread(&header, 1, kHeaderSize, file) < kHeaderSize)
            header.version = kVersionFileError;
        std::fclose(file);
    } else {
        header.version = kVersionFileError;
    }
    if (header.version != kVersion) {
        // A missing, short or foreign file starts again with a new header.
        newHeader();
        if (!host::safeSave(fileName, &header, kHeaderSize)) {
            header.version = kVersionFileError;
            sayNotSaved(fileName);
        }
    }
    headerChanged = 0;
}

void StudioUserFile::setDefaults()
{
    std::memset(&record, 0, sizeof record);
    record.birthMonth = ::birthMonth;
    record.birthDay = ::birthDay;
    for (int32_t i = 0; i < kProductCount; ++i)
        record.productIntroduced[i] = productFlags[i] ? 1 : 0;
    record.calendarVisits = -1;
    record.paintingVisits = -1;
    record.composerVisits = -1;
    record.rhythmVisits = -1;
    recordChanged = 1;
}

int16_t StudioUserFile::getEntrySlot(int32_t entry) const
{
    if (entry < 0 || entry >= StudioUserHeader::kEntryCount)
        return -1;
    return header.entries[entry].slot;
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

void StudioUserFile::readRecord()
{
    recordChanged = 0;
    const int64_t offset = recordOffset();
    if (fileName.empty() || offset < 0)
        return;
    std::FILE* file = host::openFile(fileName, "rb");
    if (!file)
        return;
    if (std::fseek(file, long(offset), SEEK_SET) == 0) {
        // A short read leaves the rest of the record as it was.
        uint8_t bytes[kRecordSize];
        const size_t n = std::fread(bytes, 1, kRecordSize, file);
        std::memcpy(&record, bytes, n);
    }
    std::fclose(file);
}

void StudioUserFile::save()
{
    if (fileName.empty())
        return;
    std::vector<uint8_t> image;
    // A file that could not be made or read back is not saved to either.
    if (!readWholeFile(fileName, image)) {
        sayNotSaved(fileName);
        return;
    }
    if (headerChanged) {
        header.version = kVersion;
        place(image, 0, &header, kHeaderSize);
    }
    const int64_t offset = recordOffset();
    if (offset >= 0)
        place(image, size_t(offset), &record, kRecordSize);
    // The header and the record reach the file together or not at all.
    if (!host::safeSave(fileName, image.data(), image.size())) {
        sayNotSaved(fileName);
        return;
    }
    headerChanged = 0;
    recordChanged = 0;
}
