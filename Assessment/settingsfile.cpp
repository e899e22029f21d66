/*
 * Moves player settings between three places: the bytes of a file, the single Settings object in
 * memory and the text variables of an RDatFile. Loading unpacks the bytes into memory and then
 * sets the variables; writing reads the variables back into memory, packs all records and saves
 * them. Two templates, eachField for bytes and eachVariable for variables, each serve both
 * directions, so the two sides cannot drift apart. Ticket changes go to memory and variable
 * together, and declareItems exposes everything to scripts through ItemLink.
 */
#include "Assessment/settingsfile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/system/eventlog.h"
#include "host/system/paths.h"
#include "host/system/safe_save.h"
#include "host/system/sysfolders.h"
#include "omlink.h"
#include "omscriptresult.h"
#include "rdatfile.h"
#include "rthread.h"

namespace settings {

namespace {

constexpr const char* kFileName = "qvm46.dat";
constexpr size_t kWindowsFolderLength = 256;

// Not owned here: registerUser only keeps the address, and a later call replaces it.
RDatFile* gRegistered = nullptr;

// Works byte by byte, low byte first, so the result does not depend on the host's byte order and
// odd offsets are fine, such as numSeen at 177.
void put16(std::vector<uint8_t>& out, size_t at, int16_t value)
{
    out[at] = uint8_t(uint16_t(value) & 0xFF);
    out[at + 1] = uint8_t(uint16_t(value) >> 8);
}

int16_t get16(const uint8_t* bytes, size_t at)
{
    return int16_t(uint16_t(bytes[at] | bytes[at + 1] << 8));
}

// The fields of a record in file order, each with its offset.
template <class Record, class Field16, class Name>
void eachField(Record& r, Field16 field16, Name name)
{
    // The running offset is the file layout: flags at 0 to 19, 36 level and prize pairs at 20 to
    // 163, the name at 164 to 176, then two counters at 177 and 179, which ends at 181 =
    // kRecordSize. Adding or reordering a field here changes the format of existing files.
    size_t at = 0;
    for (auto& v : r.hippoFlags)
        field16(at, v), at += 2;
    for (auto& v : r.sealFlags)
        field16(at, v), at += 2;
    field16(at, r.balloonFlags), at += 2;
    field16(at, r.prizeFlags), at += 2;
    for (size_t i = 0; i < kPrizeAnimations; ++i) {
        field16(at, r.prizeAnimLevel[i]), at += 2;
        field16(at, r.prizeAnimPrize[i]), at += 2;
    }
    name(at), at += kNameSize;
    field16(at, r.numSeen), at += 2;
    field16(at, r.sayHooray);
}

std::string text(RDatFile& file, const char* name)
{
    // Zeroed first, so a lookup that writes nothing yields an empty text.
    char value[formats::kVariableTextSize] = {};
    file.getVariable(name, value, 0);
    return value;
}

int16_t number16(RDatFile& file, const char* name)
{
    // Text without a leading number counts as 0, and a number too large for 16 bits keeps its low
    // bits: "70000" becomes 4464.
    return int16_t(std::strtol(text(file, name).c_str(), nullptr, 10));
}

void setNumber(RDatFile& file, const std::string& name, int32_t value)
{
    file.setVariable(name.c_str(), std::to_string(value).c_str(), 0);
}

// The variables of record 0 in file order: names and fields.
template <class Record, class Each>
void eachVariable(Record& r, Each each)
{
    // Variable names count from 1 and the arrays from 0, so hippoFlags[0] is "uHippoFlag1". The
    // name and the two counters are not covered; both callers handle them separately.
    for (int i = 0; i < 4; ++i)
        each("uHippoFlag" + std::to_string(i + 1), r.hippoFlags[i]);
    for (int i = 0; i < 4; ++i)
        each("uSealFlag" + std::to_string(i + 1), r.sealFlags[i]);
    each(std::string("uBalloonFlags"), r.balloonFlags);
    each(std::string("uPrizeFlags"), r.prizeFlags);
    for (size_t i = 0; i < kPrizeAnimations; ++i) {
        each("uPrizeAnimLevel" + std::to_string(i + 1), r.prizeAnimLevel[i]);
        each("uPrizeAnimPrize" + std::to_string(i + 1), r.prizeAnimPrize[i]);
    }
}

// Both copies must change together: writeMRData reads "uPrizeFlags" back over the record, so a
// change made only in memory would be lost at the next write.
void setPrizeFlags(RDatFile& file, int16_t flags)
{
    programSettings().records[0].prizeFlags = flags;
    setNumber(file, "uPrizeFlags", flags);
}

// A link that calls one of the items with the file it was declared on.
class ItemLink : public OMLink {
public:
    using Method = void (*)(RDatFile&);
    using Setter = void (*)(RDatFile&, const char*);
    using Getter = void (*)(OMScriptResult&);

    ItemLink(RDatFile* file, Method method) : file_(file), method_(method) {}
    ItemLink(RDatFile* file, Setter setter) : file_(file), setter_(setter) {}
    explicit ItemLink(Getter getter) : getter_(getter) {}

    // Each constructor sets one handler, so at most one branch can run. A method ignores the
    // value, a setter takes it as text and a getter as the result object to fill; without what it
    // needs, the call does nothing.
    void fire(OMLinkArgument value) override
    {
        if (method_ && file_)
            method_(*file_);
        else if (setter_ && file_ && value)
            setter_(*file_, reinterpret_cast<const char*>(value));
        else if (getter_ && value)
            getter_(*reinterpret_cast<OMScriptResult*>(value));
    }
    void fire() override { fire(argument_); }
    OMLink* clone() const override { return new ItemLink(*this); }
    // The pointer must have been made from an RDatFile*, as the cast from void* cannot check or
    // adjust it. Getter links ignore it.
    void setTarget(void* target) override { file_ = static_cast<RDatFile*>(target); }
    void* getTarget() const override { return file_; }

private:
    RDatFile* file_ = nullptr;
    Method method_ = nullptr;
    Setter setter_ = nullptr;
    Getter getter_ = nullptr;
};

// The script's "writeMRData": RESULT 1 when the file holds the new bytes,
// 0 when not. A failed write is logged and, while the program is on screen
// and not ending, shown at each failure: each one is a change lost.
void writeItem(RDatFile& file)
{
    const bool written = writeMRData(file);
    RThread::setResult(written ? 1 : 0);
    if (written)
        return;
    const std::string path = filePath();
    host::logEvent("save-failed", path);
    RDatFile::alertNotSaved(path);
}

} // namespace

std::vector<uint8_t> pack(const Settings& s)
{
    std::vector<uint8_t> out(kFileSize, 0);
    out[0] = uint8_t(s.sfxFlag);
    out[1] = uint8_t(s.musicFlag);
    out[2] = uint8_t(s.voiceFlag);
    // One byte holds the count, so 300 users are stored as 44; the count in memory is unchanged.
    out[3] = uint8_t(s.userCount & 0xFF);
    for (size_t i = 0; i < kRecordCount; ++i) {
        const size_t base = kHeaderSize + i * kRecordSize;
        const PlayerRecord& r = s.records[i];
        eachField(r, [&](size_t at, int16_t v) { put16(out, base + at, v); },
                  [&](size_t at) { std::memcpy(&out[base + at], r.name, kNameSize); });
    }
    return out;
}

void unpack(const uint8_t* bytes, size_t size, Settings& s)
{
    int16_t* switches[] = {&s.sfxFlag, &s.musicFlag, &s.voiceFlag};
    // The byte is sign-extended, so 0xFF becomes -1. Since pack keeps the low byte, values from
    // -128 to 127 survive a round trip.
    for (size_t i = 0; i < 3 && i < size; ++i)
        *switches[i] = int16_t(int8_t(bytes[i]));
    for (size_t i = 0; i < kRecordCount; ++i) {
        const size_t base = kHeaderSize + i * kRecordSize;
        // A record cut short is skipped whole, along with those after it: record 0 needs 185 bytes
        // in total, record 1 needs 366.
        if (size < base + kRecordSize)
            break;
        PlayerRecord& r = s.records[i];
        eachField(r, [&](size_t at, int16_t& v) { v = get16(bytes, base + at); },
                  [&](size_t at) { std::memcpy(r.name, bytes + base + at, kNameSize); });
    }
}

Settings& programSettings()
{
    static Settings s;
    return s;
}

std::string filePath()
{
    std::string folder = host::getWindowsDirectory().substr(0, kWindowsFolderLength);
    // A root folder such as "C:\" already ends in a backslash and gets no second one.
    if (folder.empty() || folder.back() != '\\')
        folder += '\\';
    return folder + kFileName;
}

void loadMRData(RDatFile& file)
{
    Settings& s = programSettings();
    // Read only: a file that may not be written is still read.
    if (std::FILE* in = host::openFile(filePath(), "rb")) {
        std::vector<uint8_t> bytes(kFileSize);
        const size_t got = std::fread(bytes.data(), 1, bytes.size(), in);
        std::fclose(in);
        // Only the bytes really read count, so a short file changes just the leading switches and
        // whole records. If the file cannot be opened, neither memory nor the variables are
        // touched.
        unpack(bytes.data(), got, s);
    } else {
        return;
    }
    setNumber(file, "sfxFlag", s.sfxFlag);
    setNumber(file, "musicFlag", s.musicFlag);
    setNumber(file, "voiceFlag", s.voiceFlag);
    setNumber(file, "totalUsers", s.userCount);
    PlayerRecord& r = s.records[0];
    eachVariable(r, [&](const std::string& name, int16_t v) { setNumber(file, name, v); });
    // The name is read within its own bytes.
    file.setVariable("uName", std::string(r.name, strnlen(r.name, kNameSize)).c_str(), 0);
    setNumber(file, "uNumSeen", r.numSeen);
    setNumber(file, "uSayHooray", r.sayHooray);
}

bool writeMRData(RDatFile& file)
{
    Settings& s = programSettings();
    // The switches go from memory to the variables before they are read back below, so the
    // program's values are saved and not what a script left in those variables. This must stay
    // ahead of the reads.
    setNumber(file, "sfxFlag", s.sfxFlag);
    setNumber(file, "musicFlag", s.musicFlag);
    setNumber(file, "voiceFlag", s.voiceFlag);
    PlayerRecord& r = s.records[0];
    eachVariable(r, [&](const std::string& name, int16_t& v) { v = number16(file, name.c_str()); });
    // At most 12 characters are kept, which leaves a closing zero in the 13 bytes. Clearing the
    // field first removes the tail of a longer earlier name, as pack copies all 13 bytes.
    const std::string name = text(file, "uName").substr(0, kNameSize - 1);
    std::memset(r.name, 0, kNameSize);
    std::memcpy(r.name, name.data(), name.size());
    r.numSeen = number16(file, "uNumSeen");
    r.sayHooray = number16(file, "uSayHooray");
    s.sfxFlag = number16(file, "sfxFlag");
    s.musicFlag = number16(file, "musicFlag");
    s.voiceFlag = number16(file, "voiceFlag");
    s.userCount = int32_t(std::strtol(text(file, "totalUsers").c_str(), nullptr, 10));
    // All or nothing: a write that cannot complete keeps the old file.
    const std::vector<uint8_t> bytes = pack(s);
    return host::safeSave(filePath(), bytes.data(), bytes.size());
}

void registerUser(RDatFile& file)
{
    gRegistered = &file;
}

RDatFile* registeredUser()
{
    return gRegistered;
}

int32_t tickets()
{
    return programSettings().records[0].prizeFlags & 0xFF;
}

void setTickets(RDatFile& file, const char* value)
{
    const int32_t n = int32_t(std::strtol(value, nullptr, 10));
    const int16_t flags = programSettings().records[0].prizeFlags;
    // Only the low byte is replaced: flags 0x4005 with "7" give 0x4007, so the bonus bit stays. A
    // count wraps at 256, so "300" stores 44.
    setPrizeFlags(file, int16_t((flags & ~0xFF) | (n & 0xFF)));
}

int32_t bonusTicket()
{
    // Gives 0 or 16384, the bit itself and not 1, so callers should test for nonzero.
    return programSettings().records[0].prizeFlags & kBonusTicket;
}

void setBonusTicket(RDatFile& file)
{
    setPrizeFlags(file, int16_t(programSettings().records[0].prizeFlags | kBonusTicket));
}

void declareItems(RDatFile& file)
{
    const ItemLink write(&file, &writeItem);
    const ItemLink load(&file, &loadMRData);
    const ItemLink reg(&file, &registerUser);
    file.declareMethod("writeMRData", &write);
    file.declareMethod("loadMRData", &load);
    file.declareMethod("registerUser", &reg);

    const ItemLink setTicketsLink(&file, &setTickets);
    const ItemLink getTickets([](OMScriptResult& out) { out.setInt(tickets()); });
    file.declareProperty("tickets", &setTicketsLink, &getTickets);
    // The assigned text is ignored: any assignment sets the bit.
    const ItemLink setBonus(&file, [](RDatFile& f, const char*) { setBonusTicket(f); });
    const ItemLink getBonus([](OMScriptResult& out) { out.setInt(bonusTicket()); });
    file.declareProperty("bonusTicket", &setBonus, &getBonus);
    const ItemLink sfx([](OMScriptResult& out) { out.setInt(programSettings().sfxFlag); });
    const ItemLink music([](OMScriptResult& out) { out.setInt(programSettings().musicFlag); });
    const ItemLink voice([](OMScriptResult& out) { out.setInt(programSettings().voiceFlag); });
    // The switches have no setter link, and their getters read the settings in memory, not the
    // variables of the same names.
    file.declareProperty("sfxFlag", nullptr, &sfx);
    file.declareProperty("musicFlag", nullptr, &music);
    file.declareProperty("voiceFlag", nullptr, &voice);
}

} // namespace settings
