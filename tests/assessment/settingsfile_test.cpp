// The settings file qvm46.dat: its layout through a packer of the test's
// own, the items on an RDatFile, and writes that keep the old file whole.
#include "Assessment/settingsfile.h"

#include "host/system/eventlog.h"
#include "host/system/safe_save.h"
#include "host/system/settings.h"
#include "omapp.h"
#include "omcomponent.h"
#include "rdatfile.h"
#include "rvar.h"
#include "tests/enginetest.h"
#include "tests/host/temp_folder.h"
#include "tests/host/uitest.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The file as the test reads the layout: header, then 40 records of 181
// bytes, 16-bit fields little-endian.
struct Image {
    // 7244 is the 4 header bytes plus 40 records of 181 bytes (4 + 7240). Everything starts at
    // zero, so a test sets only the fields it looks at.
    std::vector<uint8_t> bytes = std::vector<uint8_t>(7244, 0);
    // The offset counts from the start of the record; the 4 header bytes are added here. Low byte
    // first: -2 is stored as FE FF. The index is not checked, so record must stay below 40 and
    // offset below 180.
    void set16(size_t record, size_t offset, int16_t v)
    {
        const size_t at = 4 + record * 181 + offset;
        bytes[at] = uint8_t(v & 0xFF);
        bytes[at + 1] = uint8_t(uint16_t(v) >> 8);
    }
    // The cast to int16_t brings the sign back: FE FF joins to 0xFFFE, which is -2.
    int16_t get16(size_t record, size_t offset) const
    {
        const size_t at = 4 + record * 181 + offset;
        return int16_t(bytes[at] | bytes[at + 1] << 8);
    }
    // Copies the letters alone, without a terminator. The name field runs from offset 164 to 176,
    // so more than 13 letters would spill into the number at 177.
    void setName(size_t record, const std::string& name)
    {
        std::copy(name.begin(), name.end(), bytes.begin() + long(4 + record * 181 + 164));
    }
};

// Points the host's "windows" folder at a temporary one, so that loads and writes of the settings
// file stay inside the test, and gives each test a fresh variables-file object carrying the
// settings items.
class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedSettings_ = host::settings();
        host::useSettings(host::Settings::fromPairs({{"windows", folder_ / "windows"}}));
        std::filesystem::create_directories(folder_ / "windows");
        // These settings are shared by the whole program and the tests change them, so each test
        // begins with new ones.
        settings::programSettings() = settings::Settings();
        // As the program's start-up does: every variables-file object a
        // script makes gets the items with its interface.
        RDatFile::setProgramItems(&settings::declareItems);
        // Made after setProgramItems, because declareInterface below is what brings the settings
        // items in.
        file_ = new RDatFile(200, (folder_.path() + "/vars.dat").c_str());
        file_->declareInterface();
    }
    void TearDown() override
    {
        // The object goes first, while the items hook and the test's host settings are still in
        // place.
        delete file_;
        RDatFile::setProgramItems(nullptr);
        host::useSettings(savedSettings_);
    }
    std::string path() const { return folder_ / "windows/qvm46.dat"; }
    void writeFile(const std::vector<uint8_t>& bytes)
    {
        std::ofstream(path(), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                      std::streamsize(bytes.size()));
    }
    std::vector<uint8_t> readFile() const
    {
        const std::string text = hosttest::readText(path());
        return std::vector<uint8_t>(text.begin(), text.end());
    }
    // Reads a variable as a script sees it, as text, which is why the expected numbers are
    // strings. The buffer is zeroed, so a call that writes nothing gives an empty string.
    std::string var(const char* name)
    {
        char value[32] = {};
        file_->getVariable(name, value, 0);
        return value;
    }
    // A null answer gets a text of its own, since a std::string must not be built from a null
    // pointer.
    std::string property(const char* name)
    {
        const char* text = file_->getProperty(name);
        return text ? text : "<none>";
    }

    hosttest::TempFolder folder_;
    host::Settings savedSettings_;
    RDatFile* file_ = nullptr;
};

TEST_F(SettingsFileTest, LoadsRecordZeroAndWritesTheOthersBackUnchanged)
{
    Image image;
    image.bytes[0] = 0xFF;  // sfx -1
    image.bytes[1] = 0;
    image.bytes[2] = 1;
    image.bytes[3] = 9;
    image.set16(0, 0, 11);      // uHippoFlag1
    image.set16(0, 14, -2);     // uSealFlag4
    // 0x4005 is 16389: the low part, 5, is read back as tickets and the bit 0x4000 (16384) as
    // bonusTicket.
    image.set16(0, 18, 0x4005); // uPrizeFlags
    // Level and prize lie in pairs of 4 bytes from offset 20, so pair 36 sits at 160 and 162,
    // right before the name at 164.
    image.set16(0, 20 + 35 * 4, 7);      // uPrizeAnimLevel36
    image.set16(0, 20 + 35 * 4 + 2, 8);  // uPrizeAnimPrize36
    // The next field begins with the non-zero byte 3, so a reader waiting for a terminator would
    // run past the name.
    image.setName(0, "ABCDEFGHIJKLM");   // 13 bytes, no terminator
    image.set16(0, 177, 3);
    image.set16(0, 179, 4);
    // Every other record gets its own first field, name and last field, so a record shifted or
    // swapped by the write would show.
    for (size_t r = 1; r < 40; ++r) {
        image.set16(r, 0, int16_t(r));
        image.setName(r, "n" + std::to_string(r));
        image.set16(r, 179, int16_t(-int(r)));
    }
    writeFile(image.bytes);

    file_->invokeMethod("loadMRData", OMScriptArgsEnd);
    EXPECT_EQ(var("sfxFlag"), "-1");
    EXPECT_EQ(var("musicFlag"), "0");
    EXPECT_EQ(var("totalUsers"), "0") << "the program's count, not the file's byte";
    EXPECT_EQ(var("uHippoFlag1"), "11");
    EXPECT_EQ(var("uSealFlag4"), "-2");
    EXPECT_EQ(var("uPrizeFlags"), "16389");
    EXPECT_EQ(var("uPrizeAnimLevel36"), "7");
    EXPECT_EQ(var("uPrizeAnimPrize36"), "8");
    EXPECT_EQ(var("uName"), "ABCDEFGHIJKLM");
    EXPECT_EQ(var("uNumSeen"), "3");
    EXPECT_EQ(var("uSayHooray"), "4");
    EXPECT_EQ(property("tickets"), "5");
    EXPECT_EQ(property("bonusTicket"), "16384");
    EXPECT_EQ(property("sfxFlag"), "-1");

    file_->setVariable("uHippoFlag1", "70000", 0);  // kept as 16 bits
    // Set through the variable, the name is cut to 12 letters and a terminator, although a loaded
    // name may fill all 13 bytes.
    file_->setVariable("uName", "A much longer name", 0);
    // The header has one byte for the count: 300 - 256 leaves 44.
    file_->setVariable("totalUsers", "300", 0);
    file_->setVariable("sfxFlag", "5", 0);  // the program's switch wins
    file_->invokeMethod("writeMRData", OMScriptArgsEnd);
    Image written;
    written.bytes = readFile();
    // Asserted, not just expected, because the lines below index into these bytes.
    ASSERT_EQ(written.bytes.size(), 7244u);
    EXPECT_EQ(written.bytes[0], 0xFF);
    EXPECT_EQ(written.bytes[3], 44);
    // 70000 - 65536 = 4464.
    EXPECT_EQ(written.get16(0, 0), int16_t(70000 & 0xFFFF));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&written.bytes[4 + 164]), 13),
              std::string("A much longe\0", 13));
    EXPECT_TRUE(std::equal(written.bytes.begin() + 4 + 181, written.bytes.end(), image.bytes.begin() + 4 + 181))
        << "records 1 to 39 unchanged";
}

TEST_F(SettingsFileTest, TicketsAndTheBonusBit)
{
    struct Case {
        const char* what;
        int16_t before;
        const char* property;
        const char* value;
        const char* after;
    };
    // The first row traced: 300 keeps its low byte, 44, and 0x4000 stays set, so 16384 + 44 =
    // 16428. In the last row the 3 tickets stay: 16384 + 3 = 16387.
    for (const Case& c : std::vector<Case>{
             {"300 keeps 44 and the bonus bit", 0x4001, "tickets", "300", "16428"},
             {"0 tickets", 0x0022, "tickets", "0", "0"},
             {"bonusTicket 0 still sets the bit", 0x0003, "bonusTicket", "0", "16387"},
         }) {
        SCOPED_TRACE(c.what);
        // Set directly in memory; no file is loaded or written between this and the check.
        settings::programSettings().records[0].prizeFlags = c.before;
        file_->setProperty(c.property, c.value);
        EXPECT_EQ(var("uPrizeFlags"), c.after);
    }
}

TEST_F(SettingsFileTest, ShortAndMissingFiles)
{
    // Missing: nothing is loaded, the variables keep their values.
    file_->setVariable("uNumSeen", "9", 0);
    file_->invokeMethod("loadMRData", OMScriptArgsEnd);
    EXPECT_EQ(var("uNumSeen"), "9");
    // Nothing has set sfxFlag in this test, so "empty" shows that the failed load left it alone.
    EXPECT_EQ(var("sfxFlag"), "empty");

    // Short: the header and record 0 whole; record 1 cut, so kept.
    settings::programSettings().records[1].numSeen = 77;
    Image image;
    image.bytes[0] = 0;
    image.set16(0, 177, 12);
    image.set16(1, 177, 13);
    // 285 bytes: record 1 ends 100 bytes in, well before its number at offset 177, so the 13 set
    // above is cut off.
    image.bytes.resize(4 + 181 + 100);
    writeFile(image.bytes);
    file_->invokeMethod("loadMRData", OMScriptArgsEnd);
    EXPECT_EQ(var("sfxFlag"), "0");
    EXPECT_EQ(var("uNumSeen"), "12");
    // 77 is neither the file's 13 nor zero, so both a partial load and a clearing of the record
    // would show.
    EXPECT_EQ(settings::programSettings().records[1].numSeen, 77);
}

TEST_F(SettingsFileTest, AWriteThatCannotCompleteKeepsTheOldFile)
{
    Image image;
    image.set16(0, 177, 21);
    writeFile(image.bytes);
    // The probe is asked at each step of the save; a non-zero errno makes that step fail and 0
    // lets it go on.
    host::setSafeSaveProbe([](host::SafeSaveStep step, int) { return step == host::SafeSaveStep::Write ? ENOSPC : 0; });
    file_->setVariable("uNumSeen", "5", 0);
    const bool written = settings::writeMRData(*file_);
    // Taken out before the checks, so that no later save meets it.
    host::setSafeSaveProbe(nullptr);
    EXPECT_FALSE(written);
    EXPECT_EQ(readFile(), image.bytes);
}

// The script's write: the Windows folder the host makes when missing, and
// writes that fail said as every failed save is, with RESULT 0.
TEST_F(SettingsFileTest, TheScriptsWriteAnswersInResultAndSaysAFailure)
{
    // prepare runs on a newly made, empty Windows folder; written is the outcome expected.
    struct Row {
        const char* what;
        void (*prepare)(const std::filesystem::path& windows);
        host::SafeSaveProbe probe;
        bool written;
    };
    const Row rows[] = {
        {"the Windows folder missing: made by the host",
         [](const std::filesystem::path& windows) { std::filesystem::remove_all(windows); }, nullptr, true},
        {"a folder where the file would be",
         [](const std::filesystem::path& windows) { std::filesystem::create_directories(windows / "qvm46.dat"); },
         nullptr, false},
        {"a full disk", [](const std::filesystem::path&) {},
         [](host::SafeSaveStep step, int) { return step == host::SafeSaveStep::Write ? ENOSPC : 0; }, false},
    };
    uitest::HeadlessWorld world;
    OMApp app(2, OMRect(0, 0, 640, 480), 8);
    // The reset creates the system variables, RESULT among them, which the loop uses without a
    // null check.
    RVarTable::instance().reset();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Clears what the row before left, such as the folder named qvm46.dat.
        std::filesystem::remove_all(folder_ / "windows");
        std::filesystem::create_directories(folder_ / "windows");
        row.prepare(folder_ / "windows");
        // A log for each row, so that one row's failures are not counted in the next.
        hosttest::TempFolder logFolder;
        host::openEventLog(logFolder / "events.log");
        // 7 is neither answer, so a write that never sets RESULT fails the check.
        RVarTable::instance().at(RVarTable::kResult)->setInteger(7);
        host::setSafeSaveProbe(row.probe);
        file_->setVariable("uNumSeen", "5", 0);
        file_->invokeMethod("writeMRData", OMScriptArgsEnd);
        host::setSafeSaveProbe(nullptr);
        host::openEventLog("");

        EXPECT_EQ(RVarTable::instance().at(RVarTable::kResult)->integer(), row.written ? 1 : 0);
        // Also false for the folder of that name, and on the full disk it shows that no partial
        // file was left under the final name.
        EXPECT_EQ(std::filesystem::is_regular_file(path()), row.written);
        if (row.written)
            EXPECT_EQ(readFile().size(), 7244u);
        std::vector<std::string> failed;
        std::vector<std::string> alerts;
        for (const std::string& line : hosttest::splitLines(hosttest::readText(logFolder / "events.log"))) {
            // Drops the first word of the line. Without a space, find gives npos, and npos + 1
            // wraps to 0, which keeps the whole line.
            const std::string rest = line.substr(line.find(' ') + 1);
            if (rest.rfind("save-failed ", 0) == 0)
                failed.push_back(rest);
            if (rest.rfind("message-box ", 0) == 0)
                alerts.push_back(rest);
        }
        const std::string winPath = settings::filePath();
        EXPECT_EQ(failed, row.written ? std::vector<std::string>{} : std::vector<std::string>{"save-failed " + winPath});
        EXPECT_EQ(alerts.size(), row.written ? 0u : 1u);
        // The count check above does not stop the test, so the first alert is read only if there
        // is one. Just the start of the message is compared.
        if (!alerts.empty())
            EXPECT_EQ(alerts[0].rfind("message-box \"" + enginetest::productName("assessment_tests") +
                                          "\" \"Unable to save ",
                                      0),
                      0u)
                << alerts[0];
    }
}

} // namespace
