// Resource files and the resource lookup: open and keep counts, the newest
// kept file wins, dialog 4011 with Retry and Exit, the memory probe with
// dialog 4012, and the exit code of a program that cannot go on.
#include "omresfile.h"

#include "omdll16.h"
#include "omistream.h"
#include "omresdialog.h"
#include "omsearch.h"
#include "rescontainers.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using restest::buildContainer;
using restest::bytesOf;

namespace {

// What the dialog hook saw and how it answers.
struct DialogScript {
    std::vector<int32_t> shown;
    std::vector<int32_t> answers;                 // used in turn; Exit when they run out
    void (*beforeAnswer)(int32_t dialog) = nullptr;
};

DialogScript& script() {
    static DialogScript s;
    return s;
}

int32_t scriptedDialog(int32_t dialog) {
    DialogScript& s = script();
    s.shown.push_back(dialog);
    std::fprintf(stderr, "dialog %d\n", dialog);
    if (s.beforeAnswer)
        s.beforeAnswer(dialog);
    const size_t turn = s.shown.size() - 1;
    return turn < s.answers.size() ? s.answers[turn] : kDialogAnswerExit;
}

restest::Folder*& currentFolder() {
    static restest::Folder* folder = nullptr;
    return folder;
}

std::string contents(std::unique_ptr<OMIStream>& stream, size_t n) {
    if (!stream || stream->deliver() < int32_t(n))
        return "<none>";
    return std::string(stream->getData(), stream->getData() + n);
}

class OMResFileTest : public testing::Test {
protected:
    void SetUp() override {
        OMSearchPath::clear();
        OMSearchPath::addDirectory(folder_.winFolder().c_str(), false);
        currentFolder() = &folder_;
        script() = {};
        previousHook_ = setResourceDialogHook(scriptedDialog);
    }
    void TearDown() override {
        // Close whatever a test left open.
        for (int guard = 0; guard < 100 && !OMResFile::openFiles().empty(); ++guard)
            OMResFile::close(OMResFile::openFiles().front()->getFileName(), true);
        EXPECT_TRUE(OMResFile::openFiles().empty());
        setResourceDialogHook(previousHook_);
        currentFolder() = nullptr;
        OMSearchPath::clear();
    }

    void write(const std::string& name, const std::string& marker, std::vector<uint16_t> aseq = {100}) {
        std::vector<tools::ContainerResource> resources;
        for (uint16_t id : aseq)
            resources.push_back({"ASEQ", id, "", bytesOf(marker + " aseq " + std::to_string(id))});
        resources.push_back({"WAVE", 7, "", bytesOf(marker + " wave")});
        folder_.write(name, buildContainer(resources));
    }

    static std::unique_ptr<OMIStream> lookup(int32_t id, const char* type, int32_t size = -1) {
        return std::unique_ptr<OMIStream>(OMResFile::openResource(id, type, size));
    }

    restest::Folder folder_;
    OMResourceDialogHook previousHook_ = nullptr;
};

} // namespace

TEST_F(OMResFileTest, TheNewestKeptFileWinsAndClosingItRestoresTheOlder) {
    write("old.rsc", "old");
    write("new.rsc", "new");
    OMResFile::open("old.rsc", true);
    OMResFile::open("new.rsc", true);
    auto stream = lookup(100, "ASEQ");
    EXPECT_STREQ(stream->className(), "OMIStreamDLL16");
    EXPECT_EQ(contents(stream, 12), "new aseq 100");
    EXPECT_EQ(OMResFile::findFile(100, "ASEQ"), OMResFile::find("NEW.RSC"));

    OMResFile::close("new.rsc", true);
    EXPECT_EQ(OMResFile::find("new.rsc"), nullptr);
    stream = lookup(100, "ASEQ");
    EXPECT_EQ(contents(stream, 12), "old aseq 100");
    EXPECT_TRUE(script().shown.empty());
}

TEST_F(OMResFileTest, OnlyKeptFilesAreChosen) {
    write("kept.rsc", "kept");
    write("loose.rsc", "loose", {100, 200});
    OMResFile::open("kept.rsc", true);
    OMResFile::open("loose.rsc", false);  // newer, but not kept
    auto stream = lookup(7, "WAVE");
    EXPECT_EQ(contents(stream, 9), "kept wave");
    // Indexed all the same.
    EXPECT_EQ(OMResFile::typeIndex().find("ASEQ", 200).size(), 1u);
    EXPECT_EQ(OMResFile::findFile(200, "ASEQ"), nullptr);

    // A keep given later makes it take part.
    OMResFile::addRef("loose.rsc");
    stream = lookup(7, "WAVE");
    EXPECT_EQ(contents(stream, 10), "loose wave");
}

TEST_F(OMResFileTest, OpenAndKeepCountsDecideWhenAFileGoes) {
    write("a.rsc", "a");
    OMResFile::open("a.rsc", true);
    OMResFile::open("A.RSC", true);
    ASSERT_EQ(OMResFile::openFiles().size(), 1u);
    OMResFile* file = OMResFile::find("a.rsc");
    EXPECT_EQ(file->getOpenCount(), 2);
    EXPECT_EQ(file->getKeepCount(), 2);
    EXPECT_EQ(OMIStreamDLL16::fileUseCount("a.rsc"), 1);

    OMResFile::close("a.rsc", true);
    ASSERT_EQ(OMResFile::find("a.rsc"), file);
    EXPECT_NE(OMResFile::findFile(100, "ASEQ"), nullptr);
    OMResFile::close("a.rsc", true);
    EXPECT_EQ(OMResFile::find("a.rsc"), nullptr);
    EXPECT_TRUE(OMResFile::typeIndex().entries("ASEQ").empty());
    EXPECT_EQ(OMIStreamDLL16::fileUseCount("a.rsc"), 0);

    // Closing without keep a file that is kept: it stays until its keep goes.
    OMResFile::open("a.rsc", true);
    OMResFile::close("a.rsc", false);
    ASSERT_NE(OMResFile::find("a.rsc"), nullptr);
    EXPECT_EQ(OMResFile::find("a.rsc")->getOpenCount(), 0);
    OMResFile::open("a.rsc", false);
    OMResFile::close("a.rsc", true);
    EXPECT_EQ(OMResFile::find("a.rsc"), nullptr);
    OMResFile::close("not-open.rsc", true);
}

TEST_F(OMResFileTest, EqualNumbersOfThreeFilesListTheNewestFirst) {
    write("one.rsc", "one", {10, 30});
    write("two.rsc", "two", {20, 10});
    write("three.rsc", "three", {30, 5});
    for (const char* name : {"one.rsc", "two.rsc", "three.rsc"})
        OMResFile::open(name, true);
    std::vector<std::string> order;
    for (const auto& e : OMResFile::typeIndex().entries("ASEQ"))
        order.push_back(std::to_string(e.id) + " " + e.file->getFileName());
    EXPECT_EQ(order, (std::vector<std::string>{"5 three.rsc", "10 two.rsc", "10 one.rsc", "20 two.rsc",
                                               "30 three.rsc", "30 one.rsc"}));
}

TEST_F(OMResFileTest, RefusedRequestsShowNoDialog) {
    write("a.rsc", "a");
    OMResFile::open("a.rsc", true);
    for (auto [id, type] : {std::pair{0, "ASEQ"}, {-3, "ASEQ"}, {5, ""}, {5, nullptr}, {5, "EIGHTCHR"}}) {
        EXPECT_EQ(lookup(id, type), nullptr) << id;
    }
    EXPECT_TRUE(script().shown.empty());
}

TEST_F(OMResFileTest, RetryReadsTheKeptFilesAgainInTheirOrder) {
    write("old.rsc", "old");
    write("new.rsc", "new");
    OMResFile::open("old.rsc", true);
    OMResFile::open("new.rsc", true);
    OMResFile::open("disc.rsc", true);  // not there yet
    script().answers = {kDialogAnswerRetry, kDialogAnswerRetry};
    script().beforeAnswer = [](int32_t) {
        // The disc arrives while the second dialog is up.
        if (script().shown.size() == 2) {
            std::vector<tools::ContainerResource> r = {{"WAVE", 9, "", bytesOf("disc wave")}};
            currentFolder()->write("disc.rsc", buildContainer(r));
        }
    };
    auto stream = lookup(9, "WAVE");
    EXPECT_EQ(script().shown, (std::vector<int32_t>{4011, 4011}));
    EXPECT_EQ(contents(stream, 9), "disc wave");
    // The files read again keep their places.
    stream = lookup(100, "ASEQ");
    EXPECT_EQ(contents(stream, 12), "new aseq 100");
}

TEST_F(OMResFileTest, ExitAtDialog4011EndsTheProgramWith255) {
    write("loose.rsc", "loose");
    OMResFile::open("loose.rsc", false);
    EXPECT_EXIT(
        {
            script().answers = {kDialogAnswerRetry};
            lookup(7, "WAVE");
            std::fprintf(stderr, "returned\n");
            std::exit(0);
        },
        testing::ExitedWithCode(255), "dialog 4011\ndialog 4011\n$");
}

TEST_F(OMResFileTest, TheDefaultDialogAnswersExit) {
    EXPECT_EXIT(
        {
            setResourceDialogHook(nullptr);
            lookup(1, "ASEQ");
            std::exit(0);
        },
        testing::ExitedWithCode(255), "");
}

// The sanitizers reserve far more address space than any limit here allows,
// and their allocators end the process rather than fail an allocation.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QV_ADDRESS_SPACE_RESERVED 1
#endif
#endif
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__) && !defined(QV_ADDRESS_SPACE_RESERVED)

namespace {

// Limits the address space to what the process uses now plus `room` bytes,
// so that larger allocations fail. Only for forked test children.
void limitAddressSpace(size_t room) {
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const rlim_t limit = rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + room;
    rlimit current{};
    ::getrlimit(RLIMIT_AS, &current);
    rlimit lowered{limit, current.rlim_max};
    ::setrlimit(RLIMIT_AS, &lowered);
}

void liftAddressSpaceLimit(int32_t) {
    rlimit current{};
    ::getrlimit(RLIMIT_AS, &current);
    current.rlim_cur = current.rlim_max;
    ::setrlimit(RLIMIT_AS, &current);
}

constexpr size_t kRoom = 8 << 20;
constexpr int32_t kTooMuch = 512 << 20;

} // namespace

TEST_F(OMResFileTest, MemoryProbeShowsDialog4012) {
    write("a.rsc", "a");
    OMResFile::open("a.rsc", true);
    // Exit ends the program.
    EXPECT_EXIT(
        {
            limitAddressSpace(kRoom);
            lookup(7, "WAVE", kTooMuch);
            std::exit(0);
        },
        testing::ExitedWithCode(255), "dialog 4012\n$");
    // Retry probes again; memory freed meanwhile lets the lookup go on.
    EXPECT_EXIT(
        {
            limitAddressSpace(kRoom);
            script().answers = {kDialogAnswerRetry};
            script().beforeAnswer = liftAddressSpaceLimit;
            auto stream = lookup(7, "WAVE", kTooMuch);
            std::fprintf(stderr, "%s\n", stream ? stream->className() : "none");
            std::exit(0);
        },
        testing::ExitedWithCode(0), "dialog 4012\nOMIStreamDLL16\n$");
}

TEST_F(OMResFileTest, WholeStreamsAreProbedForTheirLengthExceptSounds) {
    // An ASEQ and a "snd " of 100 MB (more than any malloc arena holds, so
    // the probe needs new address space), held in a sparse file: their
    // records are stretched over its tail.
    tools::ContainerOptions options;
    options.alignShift = 11;
    auto bytes = buildContainer({{"ASEQ", 1, "", bytesOf("a")}, {"snd ", 1, "", bytesOf("s")}}, options);
    const auto layout = restest::layoutOf(bytes);
    const uint16_t units = 50 << 10;
    for (size_t type : {1, 2})
        restest::put16(bytes, layout.nameInfoOffset(type, 0) + 2, units);
    folder_.write("big.rsc", bytes);
    std::filesystem::resize_file(folder_.hostPath("big.rsc"), bytes.size() + (size_t(units) << 11));
    OMResFile::open("big.rsc", true);
    EXPECT_EXIT(
        {
            limitAddressSpace(kRoom);
            auto sound = lookup(1, "snd ");
            std::fprintf(stderr, "sound %d\n", sound ? sound->getLength() : -1);
            lookup(1, "ASEQ");
            std::exit(0);
        },
        testing::ExitedWithCode(255), "sound 104857600\ndialog 4012\n$");
}

#endif
