#pragma once
// The preschool program's screens run by the dispatcher on a small data
// file: the closing sequence's slides, the opening's slide and
// introduction, the map's background picture, the quit overlay, a drawn
// cursor, and a family of three whose third child is signed in.
#include "dispatchtest.h"
#include "quitfixture.h"

#include "opening.h"
#include "playerrec.h"
#include "syscheck.h"
#include "usersdb.h"

#include "tests/qmx/screencolours.h"

#include "animlist.h"
#include "qmxtrace.h"

#include "formats/players.h"
#include "host/system/paths.h"
#include "tools/lib/player_record_writer.h"
#include "tools/lib/variables_writer.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace screenstest {

using namespace dispatchtest;

constexpr int kBackdropColour = 40;
const char* const kName = "Zoe Quill";

// A slide of one colour; the last slide's sequence starts with a control
// entry.
inline std::vector<uint8_t> slide(int colour, bool last)
{
    std::vector<animtest::Step> steps;
    if (last)
        steps.push_back({0, 0, -4, 0});
    steps.push_back({100, 80, 0, 0});
    steps.push_back({0, 0, -1, 0});
    return animtest::block(animtest::animation(steps, {animtest::solid(200, 150, colour)}));
}

inline std::vector<uint8_t> backdrop()
{
    return quitfixture::picture(640, 480, kBackdropColour);
}

class ScreensTest : public DispatchTest {
protected:
    void SetUp() override
    {
        DispatchTest::SetUp();
        QMXTraceCalls().clear();
        std::vector<tools::ContainerResource> resources = quitfixture::resources();
        for (int screen : {31000, 31400, 32000, 13999, 10000}) {
            resources.push_back({"QVGB", uint16_t(screen), "", shelltest::qvgb(shelltest::plainColour)});
            resources.push_back({"ASEQ", uint16_t(screen), "", backdrop()});
        }
        resources.push_back({"ASEQ", 31001, "", slide(50, false)});
        resources.push_back({"ASEQ", 31002, "", slide(51, true)});
        // A last slide without a picture ends its show and draws nothing.
        resources.push_back({"ASEQ", 31401, "",
                             animtest::block(animtest::animation({{0, 0, -4, 0}, {0, 0, -1, 0}},
                                                                 {animtest::solid(4, 4, 52)}))});
        resources.push_back({"ASEQ", 32001, "", slide(53, false)});
        resources.push_back({"ASEQ", 32002, "", slide(54, true)});
        for (int music : {3902, 3903, 30999})
            resources.push_back({"WAVE", uint16_t(music), "", quitfixture::sound(2205)});
        resources.push_back({"NFNT", uint16_t(kCertificateFont), "", quitfixture::font()});
        // The opening's one slide and a short introduction.
        for (int screen : {30300, 10400}) {
            resources.push_back({"QVGB", uint16_t(screen), "", shelltest::qvgb(shelltest::plainColour)});
            resources.push_back({"ASEQ", uint16_t(screen), "", backdrop()});
        }
        resources.push_back({"ASEQ", 30301, "", slide(55, true)});
        resources.push_back({"ASEQ", 10401, "",
                             animtest::block(animtest::animation({{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, -1, 0}},
                                                                 {animtest::solid(20, 20, 56)}))});
        // The drawn cursor.
        resources.push_back({"ASEQ", 22009, "", quitfixture::picture(16, 16, 60)});
        resources_ = resources;
        writeData();
        dispatchprogram::program().logo = signInAndClose;

        // A family of three; the third is signed in.
        playersFolder = players_.path();
        std::filesystem::create_directories(players_ / "users");
        writeFamily("user3");
        dataPath = host::paths().toWindows(players_.path()).value() + "\\";
    }

    void TearDown() override
    {
        meanwhile = nullptr;
        DisposeGame();
        // A failed write is remembered for the run.
        gUserIndx = -1;
        DispatchTest::TearDown();
    }

    void writeRecord(int16_t print)
    {
        formats::USER_INFO record = tools::newPlayerRecord();
        record.print = print;
        ASSERT_TRUE(tools::writePlayerRecord(players_ / "users/user3GP.dat", record));
    }

    // The family's roster, the child of that key signed in.
    static void writeFamily(const char* current)
    {
        writeVariablesFile("users/users.dat",
                           {{"currentUser", current},
                            {"totalUsers", "3"},
                            {"newUserID", "4"},
                            {"user1", "Ann"},
                            {"user2", "Bo"},
                            {"user3", kName}},
                           kUsersSlots);
    }

    // The stamp of the third child's record as it lies on disk.
    static std::string recordStamp()
    {
        return formats::playerRecordStamp(host::openFile, dataPath + "users\\user3GP.dat");
    }

    // Results waiting for the child of that key (none: nullptr), made for
    // the record of that stamp (none: nullptr; by default the third
    // child's record as it is).
    void writeGlobals(const char* child = "user3", std::optional<std::string> record = recordStamp())
    {
        std::vector<tools::VariableRecord> values{{"preAssessment", "1"}, {"act1", "3"}};
        if (child)
            values.push_back({"preAssessmentUser", child});
        if (record)
            values.push_back({"preAssessmentRecord", *record});
        writeVariablesFile("users/globals.dat", values, kGlobalsSlots);
    }

    // The players' file of that name, written whole.
    static void writeVariablesFile(const std::string& name, const std::vector<tools::VariableRecord>& values,
                                   int32_t slots)
    {
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(tools::writeVariables(values, slots, bytes, error)) << error;
        std::ofstream(playersFolder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    static void opening()
    {
        std::strcpy(gDataPath, dataPath.c_str());
        FindUserName();
        if (meanwhile)
            meanwhile();
        OpenScreenDriver();
    }

    // The third child signed in, with the record.
    static void signIn()
    {
        std::strcpy(gDataPath, dataPath.c_str());
        FindUserName();
        ReadDatFile();
        ReadPlayerRec();
        gSigninFlag = 99;
    }

    static void signInAndClose()
    {
        signIn();
        gCameToParadeFrom = cameFrom;
        ClosingSequence();
    }

    // The screens entered after the sign-in, by their backgrounds, the
    // placeholders' names and the module's screen changes.
    static std::vector<std::string> flow()
    {
        std::vector<std::string> out;
        for (const std::string& call : QMXTraceCalls())
            if (call.rfind("nextScreen", 0) == 0 || call == "MapDriver" || call == "GateWayDriver" ||
                call == "SceneDriver")
                out.push_back(call);
        return out;
    }

    // The drawn cursor in place of the fixture's: image k (0 to images - 1)
    // an 8 x 8 block of colour 100 + k.
    void useDrawnCursor(int16_t images)
    {
        std::vector<animtest::Step> steps;
        std::vector<tools::RlePicture> cels;
        for (int16_t k = 0; k < images; ++k) {
            steps.push_back({0, 0, k, 0});
            cels.push_back(animtest::solid(8, 8, 100 + k));
        }
        steps.push_back({0, 0, -1, 0});
        std::erase_if(resources_, [](const tools::ContainerResource& r) { return r.type == "ASEQ" && r.id == 22009; });
        resources_.push_back({"ASEQ", 22009, "", animtest::block(animtest::animation(steps, cels))});
    }

    // Runs the program from a fresh run's state with the logo as set and the
    // data file's sounds playing.
    void runWithSounds(const std::string& timeline)
    {
        dispatchtest::resetProgramGlobals();
        // A run that ended on a screen without its dispose leaves its images
        // listed.
        aoCount = 0;
        gAnimCount = 0;
        const dispatchprogram::Program kept = dispatchprogram::program();
        dispatchprogram::reset(false);
        dispatchprogram::program().dataFile = kept.dataFile;
        dispatchprogram::program().logo = kept.logo;
        dispatchprogram::program().shell.soundFile = dispatchprogram::dataSoundFile;
        startWorld(timeline);
        EXPECT_EQ(runWinMain(), 0);
    }

    // The data file from resources_.
    void writeData()
    {
        dispatchprogram::program().dataFile = data_.write("DATA.DAT", qmxtest::buildContainer(resources_));
    }

    std::vector<tools::ContainerResource> resources_;
    static inline std::string dataPath;
    static inline std::filesystem::path playersFolder;
    // What other programs do while the opening plays, after the start-up
    // read (none: nullptr).
    static inline void (*meanwhile)() = nullptr;
    static inline int16_t cameFrom = 0;
    qmxtest::Folder data_;
    hosttest::TempFolder players_;
    hosttest::TempFolder captures_;
    hosttest::TempFolder prints_;
};

} // namespace screenstest
