// The seven data files and the search through them: where each file is
// found, the CD dialog and its Retry, which file wins, the memory probe,
// the CD-unreadable dialog, the exits, and the sound files' number ranges.
#include "qmxtest.h"

#include <cstdio>
#include <cstdlib>

using namespace qmxtest;

namespace {

// The seven files, each holding TEXT 1 with its own name; GRAPHIC and
// GRAPHNEW both hold ASEQ 500, GRAPHNEW alone ASEQ 501.
std::vector<tools::ContainerResource> dataFile(int index, const std::string& marker)
{
    std::vector<tools::ContainerResource> resources = {{"TEXT", 1, "", bytesOf(marker)}};
    if (index == kGraphicFile)
        resources.push_back({"ASEQ", 500, "", bytesOf("from GRAPHIC")});
    if (index == kGraphNewFile) {
        resources.push_back({"ASEQ", 500, "", bytesOf("from GRAPHNEW")});
        resources.push_back({"ASEQ", 501, "", bytesOf("only GRAPHNEW")});
    }
    return resources;
}

tools::ContainerOptions unaligned()
{
    tools::ContainerOptions options;
    options.alignShift = 0;
    return options;
}

class DataFilesTest : public QmxTest {
protected:
    void SetUp() override
    {
        QmxTest::SetUp();
        host::paths().mapDrive('E', cd_.path().string());
        std::snprintf(FullCDPath, sizeof FullCDPath, "E:\\");
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(current_.path());
    }
    void TearDown() override
    {
        std::filesystem::current_path(previous_);
        host::paths().mapDrive('E', "");
        QmxTest::TearDown();
    }

    static void writeFile(const Folder& folder, int index, const std::string& fileName,
                          const std::string& marker = "")
    {
        folder.write("DATAPW/" + fileName, buildContainer(dataFile(index, marker.empty() ? fileName : marker),
                                                          unaligned()));
    }
    void writeAllOnCD(int except = -1) const
    {
        for (int i = 0; i < kDataFileCount; ++i)
            if (i != except)
                writeFile(cd_, i, std::string(DLLName[i]) + ".DAT");
    }

    // TEXT 1 of an open data file.
    static std::string marker(int index)
    {
        const int16_t found = DLLInfo[index] ? xFindResource(DLLInfo[index], 1, "TEXT") : 0;
        HGLOBAL mem = found ? xLoadResource(DLLInfo[index], found) : nullptr;
        const std::vector<uint8_t> bytes = blockBytes(mem);
        xFreeResource(mem);
        return std::string(bytes.begin(), bytes.end());
    }

    static std::string loaded(int16_t number)
    {
        HGLOBAL handle = nullptr;
        void* data = nullptr;
        resLoad("ASEQ", number, &handle, &data);
        const std::string text(static_cast<const char*>(data), xSizeResource(handle));
        resUnload(handle);
        return text;
    }

    Folder cd_;
    Folder current_;
    std::filesystem::path previous_;
};

TEST_F(DataFilesTest, OpensEachFileFromTheCDThenTheCurrentFolderDatBeforeDll)
{
    struct Placed {
        int index;
        const Folder* folder;
        const char* file;   // as it lies on disk
        bool wins;
    };
    const Placed placed[] = {
        {kGraphicFile, &cd_, "GRAPHIC.DAT", true},
        {kSpeechFile, &cd_, "speech.dll", true},
        {kSoundsFile, &current_, "Sounds.Dat", true},
        {kMusicFile, &current_, "MUSIC.DLL", true},
        {kGraphNewFile, &cd_, "GRAPHNEW.DLL", true},
        {kGraphNewFile, &current_, "GRAPHNEW.DAT", false},
        {kMoviesFile, &cd_, "MOVIES.DAT", true},
        {kMoviesFile, &cd_, "MOVIES.DLL", false},
        {kZntResFile, &current_, "ZNTRES.DAT", true},
        {kZntResFile, &current_, "ZNTRES.DLL", false},
    };
    for (const Placed& p : placed)
        writeFile(*p.folder, p.index, p.file, std::string(p.folder == &cd_ ? "cd " : "current ") + p.file);
    OpenDLLs();
    EXPECT_EQ(gQuitFlag, 0);
    EXPECT_TRUE(callsWithoutPump().empty());
    for (const Placed& p : placed) {
        if (p.wins) {
            EXPECT_EQ(marker(p.index), std::string(p.folder == &cd_ ? "cd " : "current ") + p.file);
        }
    }

    CloseDLLs();
    for (int16_t handle : DLLInfo)
        EXPECT_EQ(handle, 0);
    for (const RESINFO& slot : gResFile)
        EXPECT_EQ(slot.hFile, nullptr);
}

TEST_F(DataFilesTest, RetryOnTheCDDialogFindsTheFileThatAppeared)
{
    writeAllOnCD(kZntResFile);
    int shown = 0;
    setDialogAnswers([&](int16_t number) {
        EXPECT_EQ(number, kDlgCDNotFound);
        if (++shown == 2)
            writeFile(cd_, kZntResFile, "ZNTRES.DAT");
        return kIdCancel;   // Retry
    });
    OpenDLLs();
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(gQuitFlag, 0);
    EXPECT_EQ(marker(kZntResFile), "ZNTRES.DAT");
}

TEST_F(DataFilesTest, ExitOnTheCDDialogStopsOpening)
{
    writeAllOnCD(kSoundsFile);
    for (bool scripted : {true, false}) {
        SCOPED_TRACE(scripted);
        if (scripted)
            setDialogAnswers([](int16_t) { return kIdOk; });   // Exit
        else
            resetDialogStandIn();
        gQuitFlag = 0;
        standInCalls().clear();
        OpenDLLs();
        EXPECT_EQ(gQuitFlag, 1);
        EXPECT_EQ(callsWithoutPump(), std::vector<std::string>{"dialog 3099"});
        for (int i = 0; i < kDataFileCount; ++i)
            EXPECT_EQ(DLLInfo[i] != 0, i < kSoundsFile) << i;
        CloseDLLs();
    }
}

TEST_F(DataFilesTest, GraphicIsSearchedBeforeGraphNew)
{
    writeAllOnCD();
    OpenDLLs();
    standInCalls().clear();
    EXPECT_EQ(loaded(500), "from GRAPHIC");
    EXPECT_EQ(loaded(501), "only GRAPHNEW");
    // The pump runs around each load, and once before each chunk read.
    EXPECT_EQ(countCalls("sndDoTimeSlice"), 6);
}

TEST_F(DataFilesTest, AMissingResourceProbesMemoryThenRetryReadsTheFilesAgain)
{
    struct Row {
        int16_t number;
        uint32_t probe;
    };
    for (const Row& row : {Row{30100, 1100000}, Row{30399, 1100000}, Row{30099, 700000}, Row{30400, 700000},
                           Row{12, 700000}}) {
        SCOPED_TRACE(row.number);
        writeAllOnCD();
        OpenDLLs();
        standInCalls().clear();
        static std::vector<uint32_t> probes;
        probes.clear();
        gMemoryProbe = [](uint32_t bytes) {
            probes.push_back(bytes);
            standInCall("probe");
            return true;
        };
        // The CD dialog's Retry comes after a new GRAPHNEW holding the number.
        int asked = 0;
        setDialogAnswers([&](int16_t number) {
            EXPECT_EQ(number, kDlgCDUnreadable);
            if (++asked == 2)
                cd_.write("DATAPW/GRAPHNEW.DAT",
                          buildContainer({{"ASEQ", uint16_t(row.number), "", bytesOf("put back")}}, unaligned()));
            return kIdOk;   // Retry
        });
        EXPECT_EQ(loaded(row.number), "put back");
        EXPECT_EQ(probes, std::vector<uint32_t>{row.probe});
        EXPECT_EQ(callsWithoutPump(),
                  (std::vector<std::string>{"probe", "dialog 4011", "dialog 4011"}));
        CloseDLLs();
    }
}

// At exit: the stand-in calls, the cache and the data files as left.
void reportAtExit()
{
    std::string calls;
    for (const std::string& call : standInCalls())
        if (call != "sndDoTimeSlice")
            calls += call + "; ";
    bool filesOpen = false;
    for (int16_t handle : DLLInfo)
        filesOpen = filesOpen || handle;
    std::fprintf(stderr, "at exit: %scached %d, files %s\n", calls.c_str(), int(gResourceCount),
                 filesOpen ? "open" : "closed");
}

TEST_F(DataFilesTest, ExitOnTheCDUnreadableDialogEndsWith255)
{
    writeAllOnCD();
    EXPECT_EXIT(
        {
            OpenDLLs();
            ASSERT_NE(QMXLoadResource(500, "ASEQ"), nullptr);
            standInCalls().clear();
            std::atexit(reportAtExit);
            setDialogAnswers([](int16_t) { return kIdCancel; });   // Exit
            HGLOBAL handle = nullptr;
            void* data = nullptr;
            resLoadNX("WAVE", 999, &handle, &data);
        },
        testing::ExitedWithCode(255),
        "^Resource not found WAVE 999\\.\nat exit: dialog 4011; ErrorMsg Resource not found WAVE 999\\.; smEnd; "
        "CloseAnim; ClearLIPS; cached 0, files closed\n$");
}

TEST_F(DataFilesTest, NoMemoryAfterTheSecondPassEndsWith255)
{
    writeAllOnCD();
    EXPECT_EXIT(
        {
            OpenDLLs();
            ASSERT_NE(QMXLoadResource(500, "ASEQ"), nullptr);
            standInCalls().clear();
            std::atexit(reportAtExit);
            gMemoryProbe = [](uint32_t) { return false; };
            HGLOBAL handle = nullptr;
            void* data = nullptr;
            resLoadNX("WAVE", 999, &handle, &data);
        },
        testing::ExitedWithCode(255),
        "^at exit: smEnd; dialog 4010; CloseAnim; ClearLIPS; cached 0, files closed\n$");
}

TEST_F(DataFilesTest, NullArgumentsFindNothing)
{
    HGLOBAL handle = nullptr;
    void* data = &handle;
    EXPECT_EQ(resLoadNX(nullptr, 1, &handle, &data), kResNotFound);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(resUnload(nullptr), kResNullHandle);
}

TEST(FindSoundDLLTest, NumbersChooseSpeechMusicOrSounds)
{
    struct Row {
        int16_t number;
        int16_t file;
    };
    const Row rows[] = {
        {-5, kSoundsFile},     {0, kSoundsFile},      {10499, kSoundsFile},  {10500, kSpeechFile},
        {10999, kSpeechFile},  {11000, kSoundsFile},  {11100, kSoundsFile},  {11101, kMusicFile},
        {11114, kMusicFile},   {11115, kSoundsFile},  {12600, kSpeechFile},  {12699, kSpeechFile},
        {12700, kSoundsFile},  {12701, kMusicFile},   {12717, kMusicFile},   {16100, kSpeechFile},
        {16601, kMusicFile},   {16626, kMusicFile},   {18100, kSpeechFile},  {18299, kSpeechFile},
        {19201, kMusicFile},   {19210, kMusicFile},   {20000, kSpeechFile},  {20110, kSpeechFile},
        {21199, kSpeechFile},  {21200, kSoundsFile},  {22000, kSpeechFile},  {22399, kSpeechFile},
        {22500, kSpeechFile},  {22520, kSpeechFile},  {22521, kSoundsFile},  {23100, kSpeechFile},
        {23399, kSpeechFile},  {24100, kSpeechFile},  {24299, kSpeechFile},  {24300, kSoundsFile},
        {24301, kMusicFile},   {24322, kMusicFile},   {25200, kSoundsFile},  {25201, kMusicFile},
        {25495, kMusicFile},   {25496, kSoundsFile},  {25500, kSoundsFile},  {25501, kSpeechFile},
        {25502, kSpeechFile},  {25503, kSoundsFile},  {29000, kSoundsFile},  {29001, kMusicFile},
        {29007, kMusicFile},   {29008, kSoundsFile},  {29999, kSoundsFile},  {30000, kMusicFile},
        {32767, kMusicFile},
    };
    for (const Row& row : rows)
        EXPECT_EQ(FindSoundDLL(row.number), row.file) << row.number;
}

} // namespace
