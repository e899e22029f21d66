// Cursors: the decoding of CURSOR resources and directories, the current
// cursor and the show counter.
#include <gtest/gtest.h>

#include "host/system/eventlog.h"
#include "host/system/input_state.h"
#include "host/ui/cursor.h"
#include "host/ui/input.h"
#include "host/ui/queue.h"
#include "host/ui/window.h"
#include "tests/host/cursorres.h"
#include "tests/host/temp_folder.h"
#include "tests/host/uitest.h"
#include "tools/lib/cursor_writer.h"

namespace {

using namespace host;
using cursortest::cursorDirectory;
using cursortest::cursorResource;

// Colours are compared as 0xAARRGGBB. Opaque pixels carry alpha 0xFF, while a clear pixel is
// expected as plain 0, so black and transparent stay distinct.
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// The demo's cursor files: the readable description's writer makes
// resources that decode to the rows it was given.
TEST(CursorTest, TheDescriptionWriterMakesResourcesThatDecode)
{
    tools::CursorDescription description;
    int line = 0;
    std::string error;
    // After "row ", '#' is a black pixel, 'o' white, '.' clear and 'i' inverting; a '#' that
    // begins a line makes it a comment instead.
    ASSERT_TRUE(tools::parseCursorDescription("# a test\nhotspot 1 2\nrow #o.i\nrow ....\nrow oooo\n", description,
                                              line, error))
        << error;
    std::vector<uint8_t> data;
    ASSERT_TRUE(tools::writeCursor(description, data, error)) << error;
    HCURSOR cursor = createCursorFromResource(data.data(), data.size());
    ASSERT_NE(cursor, nullptr);
    const CursorImage& image = cursorImage(cursor);
    EXPECT_EQ(image.width, 4);
    EXPECT_EQ(image.height, 3);
    EXPECT_EQ(image.hotX, 1);
    EXPECT_EQ(image.hotY, 2);
    // The first row "#o.i" becomes black, white, 0, black: an inverting pixel has no colour of its
    // own here and decodes to opaque black.
    EXPECT_EQ(image.argb, (std::vector<uint32_t>{kBlack, kWhite, 0, kBlack, 0, 0, 0, 0, kWhite, kWhite, kWhite,
                                                 kWhite}));
    destroyCursor(cursor);

    const struct {
        const char* text;
        int line;
    } bad[] = {{"row #x\n", 1}, {"hotspot 99 0\nrow #\n", 1}, {"row #\nshape\n", 2}};
    for (const auto& b : bad) {
        EXPECT_FALSE(tools::parseCursorDescription(b.text, description, line, error)) << b.text;
        EXPECT_EQ(line, b.line) << b.text;
    }
    // Both texts pass the parser, and only the writer refuses them: one has no rows, the other has
    // rows of unequal length. The description is reused from the parses above, so a parse must
    // drop the old rows or the empty text would still be written.
    for (const char* text : {"", "row ##\nrow #\n"}) {
        ASSERT_TRUE(tools::parseCursorDescription(text, description, line, error)) << text;
        EXPECT_FALSE(tools::writeCursor(description, data, error)) << text;
    }
}

TEST(CursorTest, ResourcesDecodeToTheirPictures)
{
    struct Case {
        const char* name;
        int bits;
        std::vector<std::string> rows;
        std::vector<uint32_t> table;
        std::vector<uint32_t> argb;
    };
    // The rows are given top first but stored bottom-up, so two-row cases also check that the
    // decoder turns the picture over. In "10.i" the digits pick white and black from the table,
    // '.' gives 0 and 'i' gives black. Table entries have a zero top byte, so the decoder must
    // supply the alpha. Digit 9 with a table of two entries must give black.
    const Case cases[] = {
        {"monochrome", 1, {"10.i", "0..1"}, {0x000000, 0xFFFFFF},
         {kWhite, kBlack, 0, kBlack, kBlack, 0, 0, kWhite}},
        {"eight bits", 8, {"12", "3."}, {0, 0x102030, 0x405060, 0x708090},
         {0xFF102030u, 0xFF405060u, 0xFF708090u, 0}},
        {"index past the table is black", 8, {"9"}, {0, 0x102030}, {kBlack}},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> data = cursorResource(c.bits, c.rows, c.table, 1, 0);
        HCURSOR cursor = createCursorFromResource(data.data(), data.size());
        ASSERT_NE(cursor, nullptr) << c.name;
        const CursorImage& image = cursorImage(cursor);
        EXPECT_EQ(image.width, int32_t(c.rows.front().size())) << c.name;
        EXPECT_EQ(image.height, int32_t(c.rows.size())) << c.name;
        // The hot spot is requested at x = 1 in each case. The one-pixel-wide picture has no
        // column 1, so there it is pulled back to 0, the last column.
        EXPECT_EQ(image.hotX, 1 < image.width ? 1 : image.width - 1) << c.name;
        EXPECT_EQ(image.argb, c.argb) << c.name;
        // Id 0 marks a cursor that was made from data and is not one of the system's.
        EXPECT_EQ(systemCursorId(cursor), 0);
        destroyCursor(cursor);
    }
}

TEST(CursorTest, DamagedResourcesGiveNoCursor)
{
    // This resource has 68 bytes: 4 for the hot spot, 40 of header, 8 of table, then two colour
    // rows and two mask rows padded to 4 bytes each. Any shorter prefix must be refused, even one
    // that lacks only padding of the last mask row.
    const std::vector<uint8_t> good = cursorResource(1, {"10", "01"}, {0, 0xFFFFFF}, 0, 0);
    for (size_t size = 0; size < good.size(); ++size)
        EXPECT_EQ(createCursorFromResource(good.data(), size), nullptr) << size << " bytes";
    struct Patch {
        const char* name;
        size_t offset;
        uint8_t value;
    };
    // Offsets count from the start of the resource, so the bitmap header begins at 4. Values are
    // little-endian: a 1 at offset 38 is the third byte of the table length and turns 2 entries
    // into 65538. The height at 12 covers picture and mask together, so 5 cannot be halved.
    const Patch patches[] = {
        {"header too small", 4, 12},  {"no width", 8, 0},      {"odd height", 12, 5},
        {"two planes", 16, 2},        {"three bits", 18, 3},   {"compressed", 20, 1},
        {"table too long", 38, 1},
    };
    for (const Patch& p : patches) {
        // Each patch starts from a fresh copy, so that exactly one byte is wrong at a time.
        std::vector<uint8_t> bad = good;
        bad[p.offset] = p.value;
        EXPECT_EQ(createCursorFromResource(bad.data(), bad.size()), nullptr) << p.name;
    }
    // The pointer has to be checked by itself, as the size claims there is data.
    EXPECT_EQ(createCursorFromResource(nullptr, 100), nullptr);
}

TEST(CursorTest, TheDirectoryChoosesTheImageNearestTheScreensSize)
{
    EXPECT_EQ(lookupCursorIdFromDirectory(nullptr, 0), 0);
    // The third number of an entry is the resource id that the lookup returns; 32 by 32 is the
    // size it should prefer, hence 7.
    const std::vector<uint8_t> two = cursorDirectory({{16, 16, 5}, {32, 32, 7}, {48, 48, 9}});
    EXPECT_EQ(lookupCursorIdFromDirectory(two.data(), two.size()), 7);
    // 16 and 48 both differ from 32 by 16, so the order in the directory decides.
    const std::vector<uint8_t> ties = cursorDirectory({{16, 16, 5}, {48, 48, 9}});
    EXPECT_EQ(lookupCursorIdFromDirectory(ties.data(), ties.size()), 5) << "the first of equals";
    // The directory takes 6 + 3 * 14 = 48 bytes. With 47 the last entry is cut, and the whole
    // lookup fails although the best entry, the second, is still complete.
    EXPECT_EQ(lookupCursorIdFromDirectory(two.data(), two.size() - 1), 0) << "an entry past the data";
    std::vector<uint8_t> icon = two;
    // The word at offset 2 is the type: 2 for cursors, 1 for icons.
    icon[2] = 1;
    EXPECT_EQ(lookupCursorIdFromDirectory(icon.data(), icon.size()), 0) << "an icon directory";
    // An image starts with its hot spot, here 0 and 0, so the second word read as a directory type
    // is 0 instead of 2.
    const std::vector<uint8_t> image = cursorResource(1, {"1"}, {0, 0xFFFFFF}, 0, 0);
    EXPECT_EQ(lookupCursorIdFromDirectory(image.data(), image.size()), 0) << "an image is no directory";
}

TEST(CursorTest, TheCurrentCursorAndTheShowCounter)
{
    // A change of the cursor tells the display.
    uitest::HeadlessWorld world;
    // The current cursor and the counter outlive a single test, so they are reset here and again
    // at the end.
    resetCursors();
    EXPECT_FALSE(isCursorVisible()) << "no cursor yet";
    HCURSOR arrow = loadSystemCursor(IDC_ARROW);
    EXPECT_EQ(loadSystemCursor(12345), arrow) << "unknown ids give the arrow";
    EXPECT_EQ(systemCursorId(loadSystemCursor(IDC_WAIT)), int(IDC_WAIT));
    // setCursor returns the cursor it replaces, which is null the first time.
    EXPECT_EQ(setCursor(arrow), nullptr);
    EXPECT_TRUE(isCursorVisible());
    // The counter starts at 0 and showCursor returns its new value. The cursor shows only while
    // one is set and the counter is not negative, so -1 hides it and 0 brings it back.
    EXPECT_EQ(showCursor(false), -1);
    EXPECT_FALSE(isCursorVisible());
    EXPECT_EQ(showCursor(true), 0);
    EXPECT_TRUE(isCursorVisible());

    const std::vector<uint8_t> data = cursorResource(1, {"1"}, {0, 0xFFFFFF}, 0, 0);
    HCURSOR made = createCursorFromResource(data.data(), data.size());
    EXPECT_EQ(setCursor(made), arrow);
    destroyCursor(made);
    EXPECT_EQ(getCursor(), nullptr) << "a destroyed current cursor leaves none";
    destroyCursor(arrow);
    EXPECT_EQ(systemCursorId(arrow), int(IDC_ARROW)) << "system cursors stay";
    resetCursors();
}

host::LRESULT plainProcedure(host::HWND hwnd, uint32_t message, host::WPARAM wParam, host::LPARAM lParam)
{
    return host::defWindowProc(hwnd, message, wParam, lParam);
}

// A button event carries no position of its own, so the coordinates in its message reveal whether
// setCursorPos really moved the pointer. The window is a popup without a frame at (0, 0), which
// makes client and screen coordinates equal.
TEST(CursorTest, SetCursorPosPutsThePointerWhereTheNextMouseMessageHappens)
{
    uitest::HeadlessWorld headless;
    hosttest::TempFolder folder;
    host::openEventLog(folder / "events.log");
    host::WindowClass c;
    c.procedure = plainProcedure;
    c.name = "cursorpos";
    host::registerClass(c);
    host::createWindow("cursorpos", "", host::WS_POPUP | host::WS_VISIBLE, 0, 0, 640, 480, nullptr);

    host::setCursorPos(90, 80);
    // The new position must be readable at once, before a message has been retrieved.
    EXPECT_EQ(host::asyncMousePosition().x, 90);
    EXPECT_EQ(host::asyncMousePosition().y, 80);
    host::inputMouseButton(host::MouseButton::Left, true);
    host::MSG msg;
    bool pressed = false;
    // Messages are removed as they are read, otherwise the loop would see the same one again.
    // Other messages go to the window; the button press is only examined.
    while (host::peekMessage(msg, nullptr, 0, 0, host::PM_REMOVE)) {
        if (msg.message != host::WM_LBUTTONDOWN) {
            host::dispatchMessage(msg);
            continue;
        }
        pressed = true;
        EXPECT_EQ(host::getXLParam(msg.lParam), 90);
        EXPECT_EQ(host::getYLParam(msg.lParam), 80);
    }
    // Without this flag the test would pass even if no press ever arrived, since the checks above
    // sit inside the loop.
    EXPECT_TRUE(pressed);
    host::openEventLog("");
    const std::string log = hosttest::readText(folder / "events.log");
    // The newline in the sought text keeps a longer number such as 800 from matching.
    EXPECT_NE(log.find(" pointer 90 80\n"), std::string::npos) << log;
}

} // namespace
