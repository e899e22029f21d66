// Module resources: the program's own resource container built beside the
// test program, resource libraries read as data, locking, the resource
// stream, and the version information the program's window class comes from.
#include "omresource.h"

#include "omistreamres.h"
#include "omsearch.h"
#include "omtestprogram.h"
#include "rescontainers.h"
#include "host/system/program_resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using restest::buildContainer;
using restest::bytesOf;

namespace {

// The text of RCDATA resource 2. It is 35 bytes long, so the resource reports 48, the next
// multiple of 16. The quote that opens "quoted" sits at index 3, which the seek test relies on.
const std::string kLine = "a; \"quoted\" line\n\tand a backslash \\";

// Binary mode keeps the line endings as they are in the file, so the result can be compared byte
// for byte with a built resource.
std::string sourceFile(const char* name) {
    std::ifstream in(std::string(QV_SOURCE_DIR) + "/tests/ompp/resources/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Copies by count, so zero bytes inside the data are kept and compared. A null pointer turns into
// "<null>" and shows up as a readable mismatch.
std::string text(const uint8_t* data, size_t n) {
    return data ? std::string(data, data + n) : "<null>";
}

// The tests run as the test program: its resources are ompp_tests.rsc, which
// the build puts beside it.
class OMResourceTest : public testing::Test {
protected:
    void SetUp() override {
        savedProgramFile_ = omtest::programInstance().programFile;
        omtest::programInstance().programFile = host::runningProgramFile();
        // Dropped after programFile is set, so that the default module the next resource uses is
        // one made for the test program and not one left by an earlier test.
        OMResourceModule::deleteDefaultModule();
        OMSearchPath::clear();
        // Added as a live directory, not an indexed one: the tests write their libraries after
        // this call, and an index taken here would not hold them.
        OMSearchPath::addDirectory(folder_.winFolder().c_str(), false);
    }
    void TearDown() override {
        OMResourceModule::deleteDefaultModule();
        omtest::programInstance().programFile = savedProgramFile_;
        OMSearchPath::clear();
        // Lock-on-load is a static setting shared by all resources, so a test that turned it off
        // must not pass that on to the next one.
        OMResource::setLockOnLoad(true);
    }

    std::string savedProgramFile_;
    restest::Folder folder_;
};

} // namespace

TEST_F(OMResourceTest, TheProgramsResourcesAreFoundInTheBuildTree) {
    ASSERT_TRUE(std::filesystem::exists(host::programResourceFile(host::runningProgramFile())));
    OMResource one(1, "RCDATA");
    ASSERT_EQ(one.getStatus(), OMResource::kOk);
    EXPECT_EQ(one.getModule(), OMResourceModule::defaultModule());
    EXPECT_TRUE(one.getModule()->isProgram());
    EXPECT_EQ(one.getLockCount(), 1);  // locked as it loaded
    EXPECT_EQ(one.getSize(), 32);      // 20 bytes in 16-byte units
    const uint8_t* data = nullptr;
    EXPECT_EQ(one.lock(data), OMResource::kOk);
    // The text is 20 bytes; the 21st byte is the first one of the padding and has to be zero.
    EXPECT_EQ(text(data, 21), std::string("Program resource one") + '\0');

    OMResource dialog(4011, "DIALOG");
    ASSERT_EQ(dialog.getStatus(), OMResource::kOk);
    dialog.lock(data);
    const std::string file = sourceFile("dialog4011.txt");
    // Only the length of the source file is compared, because the resource may go on with padding
    // up to a multiple of 16.
    EXPECT_EQ(text(data, file.size()), file);

    OMResource sound(3, "snd ");
    sound.lock(data);
    EXPECT_EQ(text(data, 5), "click");

    // Three ways to miss: an id that does not exist, an existing id under another type, and an
    // empty type name.
    EXPECT_EQ(OMResource(9, "RCDATA").getStatus(), OMResource::kNotFound);
    EXPECT_EQ(OMResource(1, "DIALOG").getStatus(), OMResource::kNotFound);
    EXPECT_EQ(OMResource(1, "").getStatus(), OMResource::kNotFound);
    // The three are one, dialog and sound, which are still in scope. The temporaries that found
    // nothing are gone and have left no entry behind.
    EXPECT_EQ(OMResourceModule::defaultModule()->resources().size(), 3u);
}

TEST_F(OMResourceTest, VersionInformationComesFromTheProgramsContainer) {
    const auto strings = host::readVersionStrings(host::readProgramResources(host::runningProgramFile()));
    // Comparing whole maps also proves that the container holds no further version strings.
    EXPECT_EQ(strings, (std::map<std::string, std::string>{{"ProductName", "Quill Engine Tests"},
                                                           {"ProductVersion", "1.0.2"}}));
    const host::Instance instance = host::loadProgramInstance();
    EXPECT_EQ(instance.programFile, host::runningProgramFile());
    std::string name;
    EXPECT_TRUE(host::queryVersionString(&instance, "\\StringFileInfo\\040904E4\\ProductName", name));
    EXPECT_EQ(name, "Quill Engine Tests");
}

TEST_F(OMResourceTest, LockAndUnlockReportTheirStatus) {
    // With this off, loading takes no lock, so the counts below come from the explicit calls
    // alone: 0 after loading, where the first test sees 1.
    OMResource::setLockOnLoad(false);
    OMResource resource(2, "RCDATA");
    EXPECT_EQ(resource.getLockCount(), 0);
    const uint8_t* data = nullptr;
    EXPECT_EQ(resource.lock(data), OMResource::kOk);
    EXPECT_EQ(text(data, kLine.size()), kLine);
    EXPECT_EQ(resource.unlock(), OMResource::kOk);
    EXPECT_EQ(resource.unlock(), OMResource::kNotLocked);  // below 0

    OMResource missing(9, "RCDATA");
    // A failed lock clears the caller's pointer but still raises the count to 1, and unlock then
    // answers kNotLocked all the same. The count alone therefore does not tell whether there is
    // data to read.
    EXPECT_EQ(missing.lock(data), OMResource::kLockFailed);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(missing.getLockCount(), 1);
    EXPECT_EQ(missing.unlock(), OMResource::kNotLocked);

    int32_t size = -1;
    // A null module means the program's own resources. On failure the size is set to 0, replacing
    // the 48 left by the call before.
    EXPECT_TRUE(OMResource::sizeOf(2, "RCDATA", nullptr, size));
    EXPECT_EQ(size, 48);
    EXPECT_FALSE(OMResource::sizeOf(9, "RCDATA", nullptr, size));
    EXPECT_EQ(size, 0);
    // The setting was turned off at the top of this test and reads as on here, so one of the calls
    // in between turns it back on. Code that needs it off cannot count on it staying off.
    EXPECT_TRUE(OMResource::lockOnLoad());
}

TEST_F(OMResourceTest, ResourceStreamsReadTheProgramsResources) {
    OMIStreamRes whole(2, "RCDATA");
    EXPECT_STREQ(whole.className(), "OMIStreamRes");
    EXPECT_EQ(whole.getLength(), 48);
    ASSERT_EQ(whole.deliver(), 48);
    EXPECT_EQ(text(whole.getData(), kLine.size()), kLine);
    EXPECT_EQ(whole.deliver(), 0);
    // Seeking makes a used-up stream deliver again, from the new position to the end: 48 - 3 = 45
    // bytes.
    whole.seek(3);
    ASSERT_EQ(whole.deliver(), 45);
    EXPECT_EQ(whole.getData()[0], '"');

    // Blocks of 16 over the dialog, and a clone holding the same block.
    const std::string file = sourceFile("dialog4011.txt");
    OMIStreamRes blocks(4011, "DIALOG", nullptr, 16);
    std::string joined;
    std::vector<int32_t> sizes;
    // A delivery of 0 marks the end and stops the loop; each block has to be copied out before the
    // next delivery.
    for (int32_t n; (n = blocks.deliver()) > 0;) {
        sizes.push_back(n);
        joined.append(blocks.getData(), blocks.getData() + n);
    }
    EXPECT_EQ(sizes, (std::vector<int32_t>{16, 16, 16}));
    EXPECT_EQ(joined.substr(0, file.size()), file);
    blocks.seek(16);
    ASSERT_EQ(blocks.deliver(), 16);
    // The caller owns the clone. It can be read at once, without a delivery of its own, and shows
    // bytes 16 to 31 like the stream it came from.
    std::unique_ptr<OMIStream> copy(blocks.clone());
    EXPECT_EQ(text(copy->getData(), 16), file.substr(16, 16));
    // The clone carries on from the copied position and delivers the third block, bytes 32 to 47.
    EXPECT_EQ(copy->deliver(), 16);

    // A caller's buffer takes only what fits.
    std::vector<uint8_t> buffer(8, 0);
    // The buffer has 8 bytes but the stream is told 7, so the last byte must keep its zero.
    OMIStreamRes into(1, "RCDATA", nullptr, -1, buffer.data(), 7);
    EXPECT_EQ(into.deliver(), 7);
    EXPECT_EQ(text(buffer.data(), 8), std::string("Program") + '\0');
}

TEST_F(OMResourceTest, UnusableStreamArgumentsGiveAnEmptyStream) {
    // Each case spoils one argument: the id, the type name or the block size, or else names a
    // resource that does not exist. RCDATA 1 does exist, so in its rows the type or the size alone
    // empties the stream.
    struct Case {
        int32_t id;
        const char* type;
        int32_t size;
    };
    for (const Case& c : {Case{0, "RCDATA", -1}, {0x8001, "RCDATA", -1}, {1, nullptr, -1}, {1, "", -1},
                          {1, "RCDATA", -2}, {9, "RCDATA", -1}, {9, "RCDATA", 0}}) {
        OMIStreamRes stream(c.id, c.type, nullptr, c.size);
        EXPECT_EQ(stream.getLength(), 0) << c.id;
        EXPECT_EQ(stream.deliver(), 0) << c.id;
    }
}

TEST_F(OMResourceTest, ResourceLibrariesAreReadAsData) {
    // Stored in capitals and opened as "lib.dll" below: the live search directory finds it without
    // regard to case.
    folder_.write("LIB.DLL", buildContainer({{"BITMAP", 12, "", bytesOf("picture")}}));
    auto notContainer = bytesOf("MZ but nothing more");
    folder_.write("code.dll", notContainer);

    OMResourceModule library("lib.dll");
    EXPECT_EQ(library.getStatus(), OMResourceModule::kOk);
    // The module keeps the name it was given, not the path it was found under.
    EXPECT_STREQ(library.getFileName(), "lib.dll");
    OMResourceModule missing("none.dll");
    EXPECT_EQ(missing.getStatus(), OMResourceModule::kMissing);
    OMResourceModule code("code.dll");
    EXPECT_EQ(code.getStatus(), OMResourceModule::kCannotLoad);
    // Modules that failed to load are listed too. The program's own module is not among the three,
    // since nothing has asked for it yet.
    EXPECT_EQ(OMResourceModule::modules().size(), 3u);

    OMIStreamRes stream(12, "BITMAP", &library);
    ASSERT_EQ(stream.getLength(), 16);
    ASSERT_EQ(stream.deliver(), 16);
    EXPECT_EQ(text(stream.getData(), 7), "picture");
    EXPECT_EQ(OMResource(12, "BITMAP", &missing).getStatus(), OMResource::kNotFound);
    EXPECT_EQ(OMResource(12, "BITMAP").getStatus(), OMResource::kNotFound);  // not the program's
}

TEST_F(OMResourceTest, AResourceOutlivingItsModuleKeepsItsData) {
    folder_.write("lib.dll", buildContainer({{"RCDATA", 1, "", bytesOf("kept data")}}));
    // Both objects are on the heap so that the module can be destroyed first, the reverse of the
    // usual order.
    auto library = std::make_unique<OMResourceModule>("lib.dll");
    auto resource = std::make_unique<OMResource>(1, "RCDATA", library.get());
    ASSERT_EQ(library->resources().size(), 1u);
    library.reset();
    // The destroyed module has cleared the resource's pointer to it, while the data can still be
    // locked.
    EXPECT_EQ(resource->getModule(), nullptr);
    const uint8_t* data = nullptr;
    EXPECT_EQ(resource->lock(data), OMResource::kOk);
    EXPECT_EQ(text(data, 9), "kept data");
    // Destroying the resource last checks that its destructor copes with having no module.
    resource.reset();
}

TEST_F(OMResourceTest, StandardTypeNamesMapToNumbers) {
    EXPECT_EQ(OMResource::typeIdFromName("DIALOG"), 5);
    // 0 is the answer for a name that is not a standard type.
    EXPECT_EQ(OMResource::typeIdFromName("ASEQ"), 0);
    bool found = false;
    EXPECT_STREQ(OMResource::typeNameFromId(14, &found), "ICON");
    EXPECT_TRUE(found);
    EXPECT_EQ(OMResource::typeNameFromId(99, &found), nullptr);
    EXPECT_FALSE(found);
}
