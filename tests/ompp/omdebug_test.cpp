// The reporter's debug reports and its debug window: the report text and
// its 512-character cap, the fatal end with 255, and the window's line
// ring, size changes, ignored close, place above the frame, tabs drawn to
// their stops and the event log's "debug" lines of a headless run.
#include "omdebug.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/drawing/font.h"
#include "host/drawing/shapes.h"
#include "host/drawing/surface.h"
#include "host/ui/window.h"
#include "omapp.h"
#include "omprofile.h"
#include "tests/enginetest.h"
#include "tests/host/dialogtest.h"

namespace {

// Each piece but the message brings its own newline, and the first piece that would bring the text
// to 512 characters is left off with all that follows. With a 20-character caption head is 53
// long, so a message of 459 makes 512 and is dropped, while 458 makes 511 and stays.
TEST(OMDebugReportTest, TheTextStopsBeforeAPieceThatReaches512Characters)
{
    const std::string caption = OMDebug::kFatalCaption;
    const std::string longExpression(600, 'e');
    const std::string head = caption + "\n!pURL\nsource/ttlmain\nLine # 272\n";
    const struct {
        const char* name;
        // Null leaves out the expression and its newline but does not end the text: the source and
        // line still follow.
        const char* expression;
        std::string message;
        std::string text;
    } rows[] = {
        {"all pieces", "!pURL", "There is no palette URL", head + "There is no palette URL"},
        {"no message", "!pURL", "", head},
        {"no expression", nullptr, "m", caption + "\nsource/ttlmain\nLine # 272\nm"},
        {"the message would pass 512", "!pURL", std::string(600, 'x'), head},
        {"the message reaches 512 exactly", "!pURL", std::string(512 - head.size(), 'x'), head},
        {"the message stays under 512", "!pURL", std::string(511 - head.size(), 'x'),
         head + std::string(511 - head.size(), 'x')},
        {"a long expression leaves out all after it", longExpression.c_str(), "m", caption + "\n"},
    };
    for (const auto& row : rows) {
        const std::string text = OMDebug::reportText(OMDebug::kFatalCaption, row.expression, row.message.c_str(),
                                                     "source/ttlmain", 272);
        EXPECT_EQ(text, row.text) << row.name;
        EXPECT_LT(text.size(), 512u) << row.name;
    }
}

// Runs each test headless and destroys the debug window before the base fixture goes down. The
// window is shared by free functions, so one left open would carry its lines into the next test.
// The destroy call comes after a test's own OMApp has left scope, and also after tests that never
// opened a window.
class OMDebugWindowTest : public dialogtest::DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        useSettings({{"display", "headless"}});
    }
    void TearDown() override
    {
        OMDebugWindowDestroy();
        DialogTest::TearDown();
    }
};

// EXPECT_EXIT runs the fatal report in a child process, so its box is known here only through the
// log. The 600-character message cannot fit under the cap, which is why the logged text ends after
// the line number.
TEST_F(OMDebugWindowTest, AFatalReportShowsItsBoxAndEndsWith255)
{
    EXPECT_EXIT(OMDebug::fatal("!aURL", std::string(600, 'x').c_str(), "source/ttlmain", 276),
                testing::ExitedWithCode(255), "");
    EXPECT_EQ(logged("message-box"),
              std::vector<std::string>{
                  "\"OMDebug Fatal Error!\" \"OMDebug Fatal Error!\\n!aURL\\nsource/ttlmain\\nLine # 276\\n\" pressed "
                  "1 -> 1"});
    OMDebug::warning("x", "goes on", "f", 1);
    EXPECT_EQ(logged("message-box").back(),
              "\"OMDebug Warning (non-Fatal)!\" \"OMDebug Warning (non-Fatal)!\\nx\\nf\\nLine # 1\\ngoes on\" pressed "
              "1 -> 1");
}

// Reading the position tolerates a missing window. Adding a line has to create one, and without an
// application object that ends in a fatal report naming the failed condition.
TEST_F(OMDebugWindowTest, WithoutAnApplicationTheWindowIsFatal)
{
    int32_t x = 1, y = 1, w = 1, h = 1;
    OMDebugWindowGetPosition(x, y, w, h);
    EXPECT_EQ(x + y + w + h, 0) << "no window";
    EXPECT_EXIT(addDebugLine("x"), testing::ExitedWithCode(255), "");
    ASSERT_EQ(logged("message-box").size(), 1u);
    EXPECT_NE(logged("message-box")[0].find("OMApp::getApp() == NULL\\n"), std::string::npos);
}

TEST_F(OMDebugWindowTest, TheWindowKeepsTheNewestLinesThatFit)
{
    OMApp app(3, OMRect(0, 0, 640, 480), 8);
    addDebugLine("first");
    const host::HWND window = host::findWindow(OMDebugWindowClassName, "OMDebug");
    ASSERT_NE(window, nullptr);
    int32_t x, y, w, h;
    OMDebugWindowGetPosition(x, y, w, h);
    EXPECT_EQ(std::vector<int32_t>({x, y, w, h}), std::vector<int32_t>({50, 50, 300, 400}));
    EXPECT_TRUE(host::isTopmost(window));
    EXPECT_EQ(host::getWindowOwner(window), app.getFrame());
    EXPECT_EQ(host::getActiveWindow(), app.getFrame()) << "the frame keeps the activation";

    // Client height 400 - 18 (caption) - 8 (sizing frame), lines of 16.
    const int32_t capacity = (400 - 18 - 8) / 16;
    EXPECT_EQ(OMDebugWindowCapacity(), capacity);
    std::vector<std::string> added{"first"};
    for (int i = 1; i <= capacity + 3; ++i) {
        added.push_back("line " + std::to_string(i));
        addDebugLine(added.back().c_str());
    }
    EXPECT_EQ(OMDebugWindowLines(), std::vector<std::string>(added.end() - capacity, added.end()));
    EXPECT_EQ(logged("debug"), added) << "each line in the event log";

    // A smaller window keeps the newest that fit.
    host::setWindowPos(window, nullptr, 0, 0, 200, 18 + 8 + 3 * 16, host::SWP_NOMOVE | host::SWP_NOZORDER);
    EXPECT_EQ(OMDebugWindowCapacity(), 3);
    EXPECT_EQ(OMDebugWindowLines(), std::vector<std::string>(added.end() - 3, added.end()));
    OMDebugWindowMove(10, 20);
    OMDebugWindowGetPosition(x, y, w, h);
    EXPECT_EQ(std::vector<int32_t>({x, y, w, h}), std::vector<int32_t>({10, 20, 200, 18 + 8 + 48}));

    // Its close box does nothing.
    host::sendMessage(window, host::WM_SYSCOMMAND, host::SC_CLOSE, 0);
    EXPECT_TRUE(host::isWindow(window));
    EXPECT_EQ(OMDebugWindowLines().size(), 3u);

    // The frame coming forward stays below it.
    host::bringWindowToTop(app.getFrame());
    EXPECT_EQ(host::getTopWindow(nullptr), window);
}

// After the application object exists the reporter's engine warns, and
// still takes the request; the others only refuse it.
TEST_F(OMDebugWindowTest, UseDirectDrawTooLateWarnsInTheReporter)
{
    {
        OMApp app(3, OMRect(0, 0, 640, 480), 8);
        testing::internal::CaptureStderr();
        OMApp::useDirectDraw();
        EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot useDirectDraw"), std::string::npos);
        EXPECT_TRUE(OMApp::systemMemoryCanvases()) << "refused";
        // Under the reporter profile the same call shows a warning box and then sets the request
        // anyway, so systemMemoryCanvases turns false.
        enginetest::ProfileScope reporter(OMProgramProfile::reporter);
        OMApp::useDirectDraw();
        EXPECT_FALSE(OMApp::systemMemoryCanvases()) << "the request is set";
    }
    const std::vector<std::string> boxes = logged("message-box");
    ASSERT_EQ(boxes.size(), 1u);
    // rfind with position 0 matches only at the start of the text. The prefix ends before the line
    // number, so edits that shift the call in omapp.cpp do not break the test.
    EXPECT_EQ(boxes[0].rfind("\"OMDebug Warning (non-Fatal)!\" \"OMDebug Warning (non-Fatal)!\\nOMApp::getApp() != "
                             "NULL\\nsrc/win/omapp.cpp\\nLine # ",
                             0),
              0u)
        << boxes[0];
    EXPECT_NE(boxes[0].find("\\nOMApp::useDirectDraw - cannot useDirectDraw after an OMApp has been instantiated!\""),
              std::string::npos);
    // The next application object settles the mode again.
    OMApp next(2, OMRect(0, 0, 640, 480), 8);
    EXPECT_EQ(next.getMode(), 2);
    EXPECT_TRUE(OMApp::systemMemoryCanvases());
}

// A height of 30 leaves 30 - 18 - 8 = 4 client pixels, less than one line of 16. Adding a line
// must cope with a capacity of 0, and the event log still gets the line.
TEST_F(OMDebugWindowTest, AWindowTooSmallForALineHoldsNone)
{
    OMApp app(3, OMRect(0, 0, 640, 480), 8);
    OMDebugWindowCreate(0, 0, 100, 30);
    EXPECT_EQ(OMDebugWindowCapacity(), 0);
    addDebugLine("nowhere to go");
    EXPECT_TRUE(OMDebugWindowLines().empty());
    EXPECT_EQ(logged("debug"), std::vector<std::string>{"nowhere to go"});
    // With a window already open the new size is ignored; a height of 300 would otherwise hold
    // (300 - 18 - 8) / 16 = 17 lines.
    OMDebugWindowCreate(0, 0, 300, 300);
    EXPECT_EQ(OMDebugWindowCapacity(), 0) << "one window only";
}

// A tab takes the text on to the next stop, every eight average character
// widths, instead of showing as a missing glyph; the line keeps its tab.
TEST_F(OMDebugWindowTest, ATabTakesTheTextToTheNextStop)
{
    OMApp app(3, OMRect(0, 0, 640, 480), 8);
    // Ten lines fit in a height of 200, so no row scrolls out and row i is drawn i line heights
    // from the top.
    OMDebugWindowCreate(0, 0, 500, 200);
    const std::unique_ptr<host::Font> font = host::createSystemFont();
    const int32_t stop = 8 * font->metrics().aveCharWidth;
    const int32_t lineHeight = font->metrics().height + font->metrics().externalLeading;
    ASSERT_GT(stop, font->textExtent("for", 3));
    const struct {
        std::string line;
        // An x of 0 on the last piece marks a place that depends on the font's widths and is
        // worked out below. In the third row x stands at the first stop, then one tab leads to the
        // second stop and the next to the third.
        std::vector<std::pair<std::string, int32_t>> pieces;  // text and its x
    } rows[] = {
        {"=\t58", {{"=", 0}, {"58", stop}}},
        {"for\ttrue", {{"for", 0}, {"true", stop}}},
        {"\tx\t\ty", {{"x", stop}, {"y", 3 * stop}}},
        {"a much longer statement\tz", {{"a much longer statement", 0}, {"z", 0}}},
    };
    std::vector<std::string> lines;
    for (const auto& row : rows) {
        addDebugLine(row.line.c_str());
        lines.push_back(row.line);
    }
    EXPECT_EQ(OMDebugWindowLines(), lines);
    ASSERT_EQ(logged("debug").size(), lines.size());
    EXPECT_EQ(logged("debug")[0], "=\\x0958") << "the event log writes the tab escaped";

    const host::HWND window = host::findWindow(OMDebugWindowClassName, "OMDebug");
    ASSERT_NE(window, nullptr);
    const host::PixelBuffer& shown = host::windowSurface(window)->pixels();
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].line);
        std::vector<std::pair<std::string, int32_t>> pieces = rows[i].pieces;
        // The long statement passes the first stop: z goes to the one after.
        if (pieces.back().second == 0) {
            const int32_t extent = font->textExtent(pieces[0].first.data(), pieces[0].first.size());
            ASSERT_GE(extent, stop);
            // Counts the stops already passed and goes one further, so text ending exactly on a
            // stop still moves on. With a stop of 56, an extent of 150 gives (2 + 1) * 56 = 168,
            // and so does an extent of 112.
            pieces.back().second = (extent / stop + 1) * stop;
        }
        // The line's band drawn afresh, each piece at its place.
        const int32_t top = int32_t(i) * lineHeight;
        // A copy of what is shown, in which only this row's band is cleared and redrawn. A
        // misplaced piece or a glyph drawn for the tab then shows up as differing pixels.
        host::PixelBuffer expected = shown;
        host::fillRect(expected, host::RegionRect{0, top, expected.width(), top + lineHeight},
                       host::RGB(255, 255, 255));
        for (const auto& [text, x] : pieces)
            font->drawText(expected, x, top, text.data(), text.size(), host::RGB(0, 0, 0));
        int mismatches = 0;
        for (int32_t y = top; y < top + lineHeight && mismatches < 3; ++y) {
            for (int32_t x = 0; x < shown.width() && mismatches < 3; ++x) {
                if (shown.pixel(x, y) != expected.pixel(x, y)) {
                    ++mismatches;
                    ADD_FAILURE() << "pixel " << x << "," << y;
                }
            }
        }
    }
}

} // namespace
