// The seven data files and the search through them: where each file is
// found, the CD dialog and its Retry, which file wins, the memory probe,
// the CD-unreadable dialog, the exits, and the sound files' number ranges.
// The dialogs are the test program's own, shown by host/ and pressed by the
// headless answers; the main window's watcher acts while one is up.
#include "hostdialogs.h"

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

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

class DataFilesTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        host::paths().mapDrive('E', cd_.path().string());
        std::snprintf(FullCDPath, sizeof FullCDPath, "E:\\");
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(current_.path());
    }
    void TearDown() override
    {
        std::filesystem::current_path(previous_);
        host::paths().mapDrive('E', "");
        DialogTest::TearDown();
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
    answer("3099:2,2");   // Retry, Retry
    int shown = 0;
    dialogWatcher() = [&](host::HWND) {
        if (++shown == 2)
            writeFile(cd_, kZntResFile, "ZNTRES.DAT");
    };
    OpenDLLs();
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(gQuitFlag, 0);
    EXPECT_EQ(marker(kZntResFile), "ZNTRES.DAT");
    EXPECT_EQ(dialogsLogged(), std::vector<std::string>(2, "3099 \"Quillmoor\" pressed 2 -> 0"));
}

TEST_F(DataFilesTest, ExitOnTheCDDialogStopsOpening)
{
    writeAllOnCD(kSoundsFile);
    struct Row {
        const char* answers;
        const char* logged;
    };
    for (const Row& row : {Row{"3099:1", "3099 \"Quillmoor\" pressed 1 -> 1"},
                           Row{"", "3099 \"Quillmoor\" pressed 1 -> 1"},   // the way out is Exit
                           Row{"3099:1001", "3099 \"Quillmoor\" pressed 1001 -> 1"}}) {
        SCOPED_TRACE(row.answers);
        forgetLogged();
        answer(row.answers);
        gQuitFlag = 0;
        QMXTraceCalls().clear();
        OpenDLLs();
        EXPECT_EQ(gQuitFlag, 1);
        EXPECT_EQ(callsWithoutPump(), std::vector<std::string>{"dialog shown"});
        EXPECT_EQ(dialogsLogged(), std::vector<std::string>{row.logged});
        for (int i = 0; i < kDataFileCount; ++i)
            EXPECT_EQ(DLLInfo[i] != 0, i < kSoundsFile) << i;
        CloseDLLs();
    }
}

TEST_F(DataFilesTest, ACDDialogThatCannotBeShownStopsOpening)
{
    // A program without dialog 3099: as a Retry, its failure would ask
    // again for ever (the alarm ends such a run).
    writeAllOnCD(kMoviesFile);
    host::Instance bare;
    bare.programFile = (cd_.path() / "bare.exe").string();
    gInstance = &bare;
    EXPECT_EXIT(
        {
            ::alarm(10);
            OpenDLLs();
            const bool opened = DLLInfo[kGraphNewFile] != 0 && DLLInfo[kMoviesFile] == 0;
            std::exit(gQuitFlag == 1 && opened ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EQ(dialogsLogged(), std::vector<std::string>{"3099 cannot be shown"});
}

TEST_F(DataFilesTest, GraphicIsSearchedBeforeGraphNew)
{
    writeAllOnCD();
    OpenDLLs();
    QMXTraceCalls().clear();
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
        QMXTraceCalls().clear();
        static std::vector<uint32_t> probes;
        probes.clear();
        gMemoryProbe = [](uint32_t bytes) {
            probes.push_back(bytes);
            QMXTrace("probe");
            return true;
        };
        // The CD dialog's Retry comes after a new GRAPHNEW holding the number.
        forgetLogged();
        answer("4011:1,1");   // Retry, Retry
        int asked = 0;
        dialogWatcher() = [&](host::HWND) {
            if (++asked == 2)
                cd_.write("DATAPW/GRAPHNEW.DAT",
                          buildContainer({{"ASEQ", uint16_t(row.number), "", bytesOf("put back")}}, unaligned()));
        };
        EXPECT_EQ(loaded(row.number), "put back");
        EXPECT_EQ(probes, std::vector<uint32_t>{row.probe});
        // Each Retry stops the effect channel before the files close under it.
        EXPECT_EQ(callsWithoutPump(), (std::vector<std::string>{"probe", "dialog shown", "smKillAllSounds",
                                                                "dialog shown", "smKillAllSounds"}));
        EXPECT_EQ(dialogsLogged(), std::vector<std::string>(2, "4011 \"Quillmoor\" pressed 1 -> 1"));
        CloseDLLs();
    }
}

TEST_F(DataFilesTest, AStreamKeptOverARetryReadsNothing)
{
    writeAllOnCD();
    OpenDLLs();
    gMemoryProbe = [](uint32_t) { return true; };
    const int16_t sounds = DLLInfo[kSoundsFile];
    const int16_t stale = xAccessResource(sounds, xFindResource(sounds, 1, "TEXT"));
    ASSERT_NE(stale, 0);
    answer("4011:1");   // Retry, with the number put in place
    dialogWatcher() = [&](host::HWND) {
        cd_.write("DATAPW/GRAPHNEW.DAT", buildContainer({{"ASEQ", 77, "", bytesOf("put back")}}, unaligned()));
    };
    EXPECT_EQ(loaded(77), "put back");
    QMXTraceCalls().clear();

    // The files were reopened into the same slots: the new stream takes the
    // old one's slot, and the old handle does not read it.
    const int16_t fresh = xAccessResource(DLLInfo[kSpeechFile], xFindResource(DLLInfo[kSpeechFile], 1, "TEXT"));
    ASSERT_NE(fresh, 0);
    EXPECT_EQ(fresh & 0xFF, stale & 0xFF);
    EXPECT_NE(fresh, stale);
    char buffer[16] = {};
    EXPECT_EQ(xRead(stale, buffer, sizeof buffer), 0);
    EXPECT_EQ(xRead(fresh, buffer, sizeof buffer), 10);
    EXPECT_EQ(std::string(buffer, 10), "SPEECH.DAT");
    xClose(stale);
    EXPECT_EQ(xRead(fresh, buffer, sizeof buffer), 0);   // at its end, still open
    EXPECT_NE(gResFile[(fresh & 0xFF) - kResHandleBase].hFile, nullptr);
}

TEST_F(DataFilesTest, SoundsArePlayedFromTheFileOfTheirNumber)
{
    struct Row {
        int16_t number;
        int16_t file;
    };
    const Row rows[] = {
        {25501, kSpeechFile}, {25502, kSpeechFile}, {25495, kMusicFile}, {25496, kSoundsFile},
        {20110, kSpeechFile}, {30000, kMusicFile}, {32767, kMusicFile}, {11101, kMusicFile},
        {11114, kMusicFile}, {11100, kSoundsFile}, {11115, kSoundsFile}, {-1, kSoundsFile},
        {-30000, kSoundsFile}, {0, kSoundsFile}, {12701, kMusicFile}, {16626, kMusicFile},
        {19210, kMusicFile}, {24322, kMusicFile}, {25201, kMusicFile}, {29007, kMusicFile},
        {29008, kSoundsFile},
        // One number inside each speech range.
        {10500, kSpeechFile}, {12650, kSpeechFile}, {16199, kSpeechFile}, {18200, kSpeechFile},
        {21199, kSpeechFile}, {22000, kSpeechFile}, {22520, kSpeechFile}, {23250, kSpeechFile},
        {24100, kSpeechFile}, {22521, kSoundsFile}, {10499, kSoundsFile},
    };
    for (const Row& row : rows)
        EXPECT_EQ(FindSoundDLL(row.number), row.file) << row.number;
}

// The event log the at-exit report reads its dialogs from.
std::string gLogAtExit;

// At exit: the recorded calls, the cache, the data files as left, and the
// dialogs logged.
void reportAtExit()
{
    std::string calls;
    for (const std::string& call : QMXTraceCalls())
        if (call != "sndDoTimeSlice")
            calls += call + "; ";
    bool filesOpen = false;
    for (int16_t handle : DLLInfo)
        filesOpen = filesOpen || handle;
    std::string dialogs;
    for (const std::string& line : loggedDialogs(gLogAtExit))
        dialogs += "; dialog " + line;
    std::fprintf(stderr, "at exit: %scached %d, files %s%s\n", calls.c_str(), int(gResourceCount),
                 filesOpen ? "open" : "closed", dialogs.c_str());
}

// A resource found nowhere ends the program with 255: Exit on the
// CD-unreadable dialog, or no memory after the second pass.
TEST_F(DataFilesTest, AResourceFoundNowhereEndsWith255)
{
    struct Row {
        const char* what;
        bool noMemory;
        bool moviesGone;   // after the files were opened
        const char* answers;
        const char* output;
    };
    const Row rows[] = {
        {"Exit on the CD-unreadable dialog", false, false, "4011:2",
         "^Resource not found WAVE 999\\.\nat exit: dialog shown; ErrorMsg Resource not found WAVE 999\\.; smEnd; "
         "CloseAnim; ClearLIPS; cached 0, files closed; dialog 4011 \"Quillmoor\" pressed 2 -> 0\n$"},
        {"no memory after the second pass", true, false, "",
         "^at exit: smEnd; dialog shown; CloseAnim; ClearLIPS; cached 0, files closed; "
         "dialog 4010 \"Quillmoor\" pressed 1 -> 1\n$"},
        // Retry reopens the files; one is gone, and Exit on the CD dialog
        // ends the program as well: nothing asked for the quit overlay.
        {"Exit on the CD dialog of a Retry", false, true, "4011:1;3099:1",
         "^Resource not found WAVE 999\\.\nat exit: dialog shown; smKillAllSounds; dialog shown; "
         "ErrorMsg Resource not found WAVE 999\\.; smEnd; CloseAnim; ClearLIPS; cached 0, files closed; "
         "dialog 4011 \"Quillmoor\" pressed 1 -> 1; dialog 3099 \"Quillmoor\" pressed 1 -> 1\n$"},
    };
    writeAllOnCD();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        forgetLogged();
        EXPECT_EXIT(
            {
                OpenDLLs();
                ASSERT_NE(QMXLoadResource(500, "ASEQ"), nullptr);
                QMXTraceCalls().clear();
                gLogAtExit = logPath();
                std::atexit(reportAtExit);
                gMemoryProbe = row.noMemory ? [](uint32_t) { return false; } : [](uint32_t) { return true; };
                answer(row.answers);
                if (row.moviesGone)
                    cd_.remove("DATAPW/MOVIES.DAT");
                HGLOBAL handle = nullptr;
                void* data = nullptr;
                resLoadNX("WAVE", 999, &handle, &data);
            },
            testing::ExitedWithCode(255), row.output);
    }
}

} // namespace
