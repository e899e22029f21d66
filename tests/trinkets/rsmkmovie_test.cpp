// The movie trinket over the test movie library: the frame step's calls,
// signals, the frame property, palettes, the wave device, collecting
// playback, the summary and deep canvases; over the movie library, a new
// palette in the middle of a movie recolours the whole picture.
#include "rsmkmovie.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "host/media/test/testmovie.h"
#include "host/system/screen.h"
#include "host/ui/png.h"
#include "omcomponent.h"
#include "omcursor.h"
#include "omprofile.h"
#include "omscriptargs.h"
#include "omsearch.h"
#include "omsound.h"
#include "tests/enginetest.h"
#include "tests/host/temp_folder.h"
#include "tests/host/test_device_scope.h"
#include "tests/support/tool_run.h"
#include "tools/lib/file_bytes.h"
#include "tools/lib/smk_writer.h"
#include "trinkettest.h"

namespace {

// A movie of solid frames: frame f is filled with index 20 + f and reports
// its whole area as changed; frame 0 brings a palette whose entry i is
// (i, 255 - i, 8), and the frames listed bring (i, i, i).
host::TestMovieContent solidMovie(uint32_t width, uint32_t height, int frames, std::vector<int> greyFrames = {})
{
    // Pixels are palette indexes and the colours come separately, so a test can check either one.
    // In an 8-bit canvas frame 2 reads as index 22.
    host::TestMovieContent content;
    content.width = width;
    content.height = height;
    for (int f = 0; f < frames; ++f) {
        host::TestMovieFrame frame;
        // The index is cut to a byte, so the fill stays distinct per frame as long as the movie is
        // short; frame 236 would wrap to 0.
        frame.indexes.assign(size_t(width) * height, uint8_t(20 + f));
        frame.rects = {{0, 0, int32_t(width), int32_t(height)}};
        const bool grey = std::find(greyFrames.begin(), greyFrames.end(), f) != greyFrames.end();
        // Frame 0 brings a palette even when it is not listed; listing it makes that palette grey.
        // The other frames leave the palette member untouched, which stands for "no new palette".
        if (f == 0 || grey) {
            // RgbQuad holds blue first, then green, then red. Entry 20 of the ordinary palette is
            // written {8, 235, 20}, which is red 20, green 235, blue 8.
            std::vector<host::RgbQuad> colors(256);
            for (int i = 0; i < 256; ++i)
                colors[size_t(i)] = grey ? host::RgbQuad{uint8_t(i), uint8_t(i), uint8_t(i), 0}
                                         : host::RgbQuad{8, uint8_t(255 - i), uint8_t(i), 0};
            frame.palette = colors;
        }
        content.frames.push_back(std::move(frame));
    }
    return content;
}

// Records each "signal" with the frame on show, and each "finished".
struct EventLog {
    // Set by watch and read on every signal, so watch has to run before the movie can fire.
    RSmackerMovie* movie = nullptr;
    std::vector<int> signals;
    int finished = 0;
    // The record counts frames from 0 while scripts count from 1, so a signal asked for with "5"
    // is logged here as 4.
    void signal() { signals.push_back(int(movie->getMovie()->record().frameNumber)); }
    void finish() { ++finished; }
    void watch(RSmackerMovie* m)
    {
        movie = m;
        // Both links carry this log's address, so the log must stay alive and in place for as long
        // as the movie can fire an event.
        const OMMethodLink<EventLog> onSignal(this, &EventLog::signal);
        const OMMethodLink<EventLog> onFinished(this, &EventLog::finish);
        m->setEventHandler("signal", &onSignal, nullptr);
        m->setEventHandler("finished", &onFinished, nullptr);
    }
};

// The palette hook is a plain function without a user pointer, so it reaches the test's list and
// library through these two. Both must be set before the hook is installed.
std::vector<std::string>* gHookCalls = nullptr;
const host::TestMovieLibrary* gHookLibrary = nullptr;

// Notes where among the library's calls the palette was handed over.
void notePalette(OMColor*, int32_t)
{
    // The last library call places the handover in the sequence: "palette after wait 0" means that
    // the wait had returned and toBuffer had not yet been called. The library must have logged at
    // least one call by then.
    gHookCalls->push_back("palette after " + gHookLibrary->calls().back());
}

// The test movie library as the chosen one, the wave output open as a
// program has it, and a 640 x 480 stage.
class MovieTest : public testing::Test {
protected:
    // The plain pointer is taken before ownership moves to the host, since the unique_ptr is empty
    // afterwards. The library that was in use before comes back and is kept for the destructor.
    MovieTest()
    {
        auto owned = std::make_unique<host::TestMovieLibrary>();
        library_ = owned.get();
        previous_ = host::useMovieLibrary(std::move(owned));
        OMSound::openDevice(1);
        OMSearchPath::clear();
    }
    // Takes back the process-wide settings that a test may have changed, so that the next one
    // starts from the same state. The members, stage and sound device among them, are destroyed
    // after this body and so still exist while it runs.
    ~MovieTest() override
    {
        RSmackerMovie::setPaletteHook(nullptr);
        RSmackerMovie::setOpenSwitch(1);
        OMSearchPath::clear();
        OMSound::closeDevice();
        host::useMovieLibrary(std::move(previous_));
    }

    // A movie made by a script's creation text.
    RSmackerMovie* create(const std::string& text)
    {
        // The cast gives null both when nothing was created and when the result is another type.
        // The check is an EXPECT because ASSERT cannot be used in a function that returns a value.
        // The caller owns the movie and deletes it.
        auto* movie = dynamic_cast<RSmackerMovie*>(OMComponentRegistration::createFromString("RSmackerMovie",
                                                                                                text.c_str()));
        EXPECT_NE(movie, nullptr);
        return movie;
    }
    // Plays until the movie stops, at most this many passes.
    void playOut(RSmackerMovie* movie, int passes = 40)
    {
        // The limit keeps a movie that fails to stop from hanging the run; the checks that follow
        // then fail instead.
        for (int i = 0; i < passes && movie->isPlaying(); ++i)
            stage.run(1);
    }
    std::string get(RSmackerMovie* movie, const char* name, const char* argument = nullptr)
    {
        // Script arguments are shared by the whole program. Without the clear, an index from an
        // earlier read would still be there, and a read without an argument would not walk on to
        // the next entry.
        OMScriptArgs::clear();
        if (argument)
            OMScriptArgs::add(argument);
        const char* text = movie->getProperty(name);
        // A null result becomes a text of its own, so that a test can tell it from an empty
        // string.
        return text ? text : "(none)";
    }
    // A method called with the words of a text as its arguments.
    static void invokeWords(RSmackerMovie* movie, const char* name, const std::string& text)
    {
        std::vector<std::string> words;
        for (size_t at = 0; at < text.size();) {
            // Without another space, find gives npos and the minimum turns that into the end of
            // the text. For "1 5" the words are cut at 0-1 and 2-3; then at becomes 4, past the
            // size of 3, and the loop ends.
            const size_t end = std::min(text.find(' ', at), text.size());
            words.push_back(text.substr(at, end - at));
            at = end + 1;
        }
        // The pointers are taken once all the words are stored, because a vector that grows moves
        // its strings and would leave earlier pointers dangling.
        std::vector<const char*> list;
        for (const std::string& word : words)
            list.push_back(word.c_str());
        // The list carries no length; a null pointer marks its end.
        list.push_back(nullptr);
        movie->invokeMethodList(name, list.data());
    }
    std::vector<std::string> callsSince(size_t from) const
    {
        // Gives back a copy, so later calls into the library do not change what is compared. The
        // start must not lie beyond the number of calls logged so far.
        const auto& calls = library_->calls();
        return std::vector<std::string>(calls.begin() + std::ptrdiff_t(from), calls.end());
    }

    // Members are built in this order and destroyed in reverse, so the test sound device is there
    // before the stage and outlasts it.
    hosttest::TestDeviceScope sound_;
    trinkettest::Stage stage;
    // Not owned: the host holds the library from the constructor until the destructor puts the
    // previous one back.
    host::TestMovieLibrary* library_;
    std::unique_ptr<host::MovieLibrary> previous_;
};

// Follows single passes of a direct movie by comparing the exact list of library calls. The
// palette does not appear in that list, so the hook shows where it falls among them.
TEST_F(MovieTest, ADirectStepWaitsTakesThePaletteDecodesCopiesAndMovesOn)
{
    library_->addMovie("/movies/a.smk", solidMovie(8, 4, 3));
    std::vector<std::string> hookCalls;
    gHookCalls = &hookCalls;
    gHookLibrary = library_;
    RSmackerMovie::setPaletteHook(&notePalette);
    RSmackerMovie* movie = create("C:\\movies\\a.smk 5 6");
    // The drive is dropped and the backslashes are turned before the library sees the name. The -1
    // is the default of the creation text's buffer word.
    EXPECT_EQ(library_->calls().back(), "open /movies/a.smk FE400 -1");
    EXPECT_EQ(movie->getBounds(), OMRect(0, 0, 640, 480)) << "x and y are not used";
    stage.settle();

    // A direct movie takes over the stage: starting it pauses the world and hides the cursor until
    // it stops.
    movie->invokeMethod("start", OMScriptArgsEnd);
    EXPECT_TRUE(stage.world().isPaused());
    EXPECT_TRUE(OMCursor::isHidden());
    // Not yet time: the step does nothing more.
    library_->setWaiting(true);
    // Taken right before the pass, so that calls made by opening or starting do not count.
    size_t from = library_->calls().size();
    stage.run(1);
    EXPECT_EQ(callsSince(from), (std::vector<std::string>{"wait 1"}));

    library_->setWaiting(false);
    from = library_->calls().size();
    stage.run(1);
    // The movie is 8 x 4, yet the buffer given is the whole 640 x 480 canvas. toBufferRect is
    // asked until it answers 0: the frame has one changed area, hence one 1 and then the 0.
    EXPECT_EQ(callsSince(from), (std::vector<std::string>{"wait 0", "toBuffer 0 0 640 480 0", "doFrame 0",
                                                          "toBufferRect 1", "toBufferRect 0", "nextFrame"}));
    EXPECT_EQ(hookCalls, (std::vector<std::string>{"palette after wait 0"}));
    // The frame is in the world's canvas and, at once, in the window.
    EXPECT_EQ(stage.offscreen(3, 2), 20u);
    EXPECT_EQ(stage.shown(3, 2), 20u);
    // Colour components have 16 bits, and the shift brings back the movie's 8-bit value: the green
    // of entry 20 is 255 - 20 = 235.
    EXPECT_EQ(stage.world().getOffscreenCanvas()->getPaletteEntry(20).getGreen() >> 8, 235);

    playOut(movie);
    EXPECT_FALSE(stage.world().isPaused());
    EXPECT_FALSE(OMCursor::isHidden());
    // The movie goes before the pointer is cleared, because the hook stays installed until the
    // fixture ends and writes through that pointer.
    delete movie;
    gHookCalls = nullptr;
}

// Plays a ten-frame movie once for each list of signals. Signal numbers count from 1, order and
// duplicates make no difference, and the log holds frame numbers from 0.
TEST_F(MovieTest, SignalsFireOnTheirFramesAndFinishedOnceAtTheLast)
{
    struct Case {
        const char* signals;
        std::vector<int> fired;
    };
    // "5 1 5" fires twice, not three times. From "0 -3 12" a single signal remains, on the first
    // frame, and 12 lies past the end. -1 stands for frames 0 to 8; the last frame, 9, gets no
    // signal from it and is reported by "finished".
    const Case cases[] = {
        {"1 5", {0, 4}},
        {"5 1 5", {0, 4}},
        {"0 -3 12", {0}},
        {"-1", {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"3 -1 7", {0, 1, 2, 3, 4, 5, 6, 7, 8}},
    };
    library_->addMovie("/movies/ten.smk", solidMovie(4, 4, 10));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.signals);
        RSmackerMovie* movie = create("C:\\movies\\ten.smk");
        EventLog log;
        log.watch(movie);
        invokeWords(movie, "addSignals", c.signals);
        movie->invokeMethod("start", OMScriptArgsEnd);
        const size_t from = library_->calls().size();
        playOut(movie);
        EXPECT_EQ(log.signals, c.fired);
        EXPECT_EQ(log.finished, 1);
        // The last frame is shown and playing stops on it.
        const std::vector<std::string> calls = callsSince(from);
        // The search starts from the call that decodes the last frame, so the count below covers
        // just what follows it.
        const auto last = std::find(calls.begin(), calls.end(), "doFrame 9");
        // Without this stop, a missing "doFrame 9" would leave an empty range, and the count of 0
        // would pass for the wrong reason.
        ASSERT_NE(last, calls.end());
        EXPECT_EQ(std::count(last, calls.end(), "nextFrame"), 0);
        EXPECT_EQ(get(movie, "frame"), "10");
        delete movie;
    }
}

// The signals are 2, 5 and 8 to the script, so frames 1, 4 and 7 in the record. One pass shows
// frame 0, and none of them is due yet.
TEST_F(MovieTest, AFramePlaybackJumpsOverNoLongerSilencesTheLaterSignals)
{
    library_->addMovie("/movies/ten.smk", solidMovie(4, 4, 10));
    RSmackerMovie* movie = create("C:\\movies\\ten.smk");
    EventLog log;
    log.watch(movie);
    movie->invokeMethod("addSignals", "2", "5", "8", OMScriptArgsEnd);
    movie->invokeMethod("start", OMScriptArgsEnd);
    stage.run(1);
    EXPECT_TRUE(log.signals.empty());
    // Frames 1 and 4 are jumped over; both fire when frame 6 is shown, and
    // frame 7 fires in its turn.
    movie->setProperty("frame", "7");
    playOut(movie);
    // The log notes the frame on show and not the one asked for, so the two signals that were
    // jumped over both appear as 6.
    EXPECT_EQ(log.signals, (std::vector<int>{6, 6, 7}));
    // Removing the frame the cursor is on moves the cursor to the next one.
    movie->invokeMethod("removeSignals", "8", OMScriptArgsEnd);
    // The list counts from 0: the removed "8" was frame 7, which leaves 1 and 4.
    EXPECT_EQ(movie->getSignalFrames(), (std::vector<int32_t>{1, 4}));
    // When removing, -1 stands for all the frames, as it does when adding.
    movie->invokeMethod("removeSignals", "-1", OMScriptArgsEnd);
    EXPECT_TRUE(movie->getSignalFrames().empty());
    delete movie;
}

// Three trinkets are compared: an ordinary movie, one with a frame time of zero and one whose file
// the library does not have. After that a frame number read from a playing movie is written back.
TEST_F(MovieTest, PropertiesReadTheMovieAndAFrameWrittenBackStaysPut)
{
    host::TestMovieContent content = solidMovie(32, 16, 10);
    library_->addMovie("/movies/ten.smk", content);
    // A rate cannot be worked out from a frame time of zero; the property has to read 0 then.
    content.frameTime = 0;
    library_->addMovie("/movies/still.smk", content);
    RSmackerMovie* movie = create("C:\\movies\\ten.smk");
    RSmackerMovie* still = create("C:\\movies\\still.smk");
    RSmackerMovie* none = create("C:\\movies\\gone.smk");

    struct Row {
        const char* name;
        std::string ten, still, none;
    };
    // "frame" counts from 1, so 0 is free to mean that there is no movie.
    const Row rows[] = {
        {"frame", "1", "1", "0"},      {"frames", "10", "10", "0"}, {"rate", "15", "0", "0"},
        {"width", "32", "32", "0"},    {"height", "16", "16", "0"}, {"collecting", "0", "0", "0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(get(movie, row.name), row.ten);
        EXPECT_EQ(get(still, row.name), row.still);
        EXPECT_EQ(get(none, row.name), row.none);
    }

    movie->invokeMethod("start", OMScriptArgsEnd);
    // Three passes show frames 0, 1 and 2, and the step after the third has already moved on to
    // frame 3, which reads as "4".
    stage.run(3);
    const std::string frame = get(movie, "frame");
    EXPECT_EQ(frame, "4");
    movie->setProperty("frame", frame.c_str());
    EXPECT_EQ(get(movie, "frame"), "4");
    // The setter takes off the 1 that the getter adds: "4" goes to frame 3. Without that, reading
    // and writing back would push the movie on by a frame.
    EXPECT_EQ(library_->calls().back(), "goTo 3");
    // Without a movie the setter does nothing, the methods neither.
    none->setProperty("frame", "3");
    none->invokeMethod("start", OMScriptArgsEnd);
    EXPECT_FALSE(none->isPlaying());
    // The last call is still the earlier goTo, which shows that the trinket without a movie made
    // no library call at all.
    EXPECT_EQ(library_->calls().back(), "goTo 3");
    delete none;
    delete still;
    delete movie;
}

// Plays the same movie with and without its palette and compares the stage's 256 colours before
// and after. Frames 0 and 1 both bring a palette, so two passes are enough to see both.
TEST_F(MovieTest, TheStagePaletteIsRestoredAfterwardsAndNeverTouchedWithoutUsePalette)
{
    library_->addMovie("/movies/a.smk", solidMovie(4, 4, 3, {1}));
    // A stage palette that the stage keeps as it is given.
    OMColor stagePalette[256];
    // The green of 0x80 is what tells the palettes apart at entry 100: the stage has red 100 and
    // green 128 there, the movie's grey has 100 for both.
    for (int i = 0; i < 256; ++i)
        stagePalette[i] = OMColor(uint16_t(i << 8), 0x8000, uint16_t((255 - i) << 8));
    stage.world().setPalette(stagePalette, false);
    for (const int usePalette : {1, 0}) {
        SCOPED_TRACE(usePalette);
        OMColor before[256];
        stage.world().getOffscreenCanvas()->getPalette(before);
        int hooked = 0;
        // A lambda without captures can still use a static local, and the hook has to be a plain
        // function pointer, which the unary plus turns the lambda into.
        static int* sHooked;
        sHooked = &hooked;
        RSmackerMovie::setPaletteHook(+[](OMColor*, int32_t) { ++*sHooked; });
        RSmackerMovie* movie = create("C:\\movies\\a.smk 0 0 -1 " + std::to_string(usePalette));
        movie->invokeMethod("start", OMScriptArgsEnd);
        stage.run(2);
        const OMColor middle = stage.world().getOffscreenCanvas()->getPaletteEntry(100);
        EXPECT_EQ(middle.getRed() >> 8, usePalette ? 100 : before[100].getRed() >> 8);
        EXPECT_EQ(middle.getGreen() >> 8, usePalette ? 100 : before[100].getGreen() >> 8);
        EXPECT_EQ(hooked, usePalette ? 2 : 0) << "one for each new palette";
        playOut(movie);
        // Read before the movie is deleted, so it is the end of playback that must have brought
        // the palette back, not the destructor.
        OMColor after[256];
        stage.world().getOffscreenCanvas()->getPalette(after);
        for (int i = 0; i < 256; ++i)
            EXPECT_TRUE(after[i].getRed() == before[i].getRed() && after[i].getGreen() == before[i].getGreen() &&
                        after[i].getBlue() == before[i].getBlue())
                << i;
        delete movie;
    }
}

// The device is closed for the first movie and opened again when the last one goes. The second has
// no file behind it but still counts, so deleting the first leaves the device closed.
TEST_F(MovieTest, TheFirstMovieTakesTheWaveOutputAndTheLastGivesItBack)
{
    host::TestWaveOutDevice& device = sound_.device();
    library_->addMovie("/movies/a.smk", solidMovie(4, 4, 3));
    ASSERT_TRUE(device.isOpen());
    RSmackerMovie* first = create("C:\\movies\\a.smk");
    EXPECT_FALSE(device.isOpen());
    EXPECT_EQ(RSmackerMovie::getMovieCount(), 1);
    // Drops the records of the first movie taking the device, so that the list below shows just
    // what the next two steps do.
    device.clearRecords();
    RSmackerMovie* second = create("C:\\movies\\gone.smk");
    delete first;
    EXPECT_TRUE(device.operations().empty()) << "neither the second nor the first's end touch the device";
    EXPECT_FALSE(device.isOpen());
    delete second;
    EXPECT_TRUE(device.isOpen());
    EXPECT_EQ(RSmackerMovie::getMovieCount(), 0);
}

// In collecting mode the library decodes into a picture of the movie's own size, and the world
// draws that picture in the middle of the stage. The stage is not paused, and the movie is not the
// current one.
TEST_F(MovieTest, CollectingDrawsThePictureCentredOverBlackDuringTheWorldsUpdate)
{
    struct Size {
        uint32_t width, height;
        int32_t left, top;  // where it is centred
    };
    // The place is half of what is left over: (640 - 100) / 2 = 270 and (480 - 50) / 2 = 215. The
    // second size fills the width, so its left is 0 and its top is (480 - 240) / 2 = 120.
    const Size sizes[] = {{100, 50, 270, 215}, {640, 240, 0, 120}};
    for (const Size& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        library_->addMovie("/movies/small.smk", solidMovie(size.width, size.height, 3));
        RSmackerMovie* movie = create("C:\\movies\\small.smk 0 0 -1 1 1");
        ASSERT_TRUE(movie->isCollecting());
        EXPECT_EQ(get(movie, "collecting"), "1");
        EXPECT_EQ(RSmackerMovie::getCurrentMovie(), nullptr);
        movie->invokeMethod("start", OMScriptArgsEnd);
        EXPECT_FALSE(stage.world().isPaused());
        const size_t from = library_->calls().size();
        stage.run(1);
        // Entry 0 is the wait, so entry 1 is the buffer call. It names the movie's size, where
        // direct playback names the whole canvas.
        EXPECT_EQ(callsSince(from)[1], "toBuffer 0 0 " + std::to_string(size.width) + " " +
                                           std::to_string(size.height) + " 0")
            << "into the picture";
        const OMCanvas* canvas = stage.world().getOffscreenCanvas();
        // Both are the last pixels inside the picture: for 100 x 50 that is 270 + 100 - 1 = 369
        // and 215 + 50 - 1 = 264.
        const int32_t right = size.left + int32_t(size.width) - 1, bottom = size.top + int32_t(size.height) - 1;
        struct Point {
            int32_t x, y;
            bool movie;
        };
        // Two opposite corners of the picture and the pixels right next to them outside, so that a
        // shift by a single pixel shows.
        const Point points[] = {{size.left, size.top, true},   {right, bottom, true},
                                {size.left, size.top - 1, false}, {right, bottom + 1, false},
                                {size.left - 1, size.top, false}, {right + 1, bottom, false}};
        for (const Point& p : points) {
            // The 640-wide movie has no room at its sides: x would be -1 or 640, outside the
            // stage.
            if (p.x < 0 || p.x >= 640)
                continue;
            SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
            const uint32_t index = stage.shown(p.x, p.y);
            if (p.movie) {
                EXPECT_EQ(index, 20u);
            } else {
                // The fill is checked by its colour and not by a fixed index, since the index of
                // black depends on the palette in force.
                const OMColor c = canvas->getPaletteEntry(int(index));
                EXPECT_EQ(c.getRed() | c.getGreen() | c.getBlue(), 0) << "black fill";
            }
        }
        // After the last frame the picture stays on show.
        playOut(movie);
        stage.run(2);
        // 22 is the fill of frame 2, the last one. Further passes must go on drawing the collected
        // picture after playback has ended.
        EXPECT_EQ(stage.shown(size.left + 10, size.top + 10), 22u);
        delete movie;
    }
}

// A movie that leaves collecting becomes the current one and plays directly from then on. While
// another movie is current the request has no effect, and it is not remembered: it must be made
// again.
TEST_F(MovieTest, LeavingCollectingWaitsUntilNoOtherMovieIsCurrent)
{
    library_->addMovie("/movies/small.smk", solidMovie(100, 50, 3));
    RSmackerMovie* collecting = create("C:\\movies\\small.smk 0 0 -1 1 1");
    collecting->invokeMethod("start", OMScriptArgsEnd);
    stage.run(1);
    // Becomes current as soon as it is created, without being started.
    RSmackerMovie* other = create("C:\\movies\\small.smk");
    EXPECT_EQ(RSmackerMovie::getCurrentMovie(), other);
    collecting->setProperty("collecting", "0");
    EXPECT_TRUE(collecting->isCollecting());
    EXPECT_FALSE(stage.world().isPaused());

    // Its end leaves no movie current; the collecting one does not move up by itself.
    delete other;
    EXPECT_EQ(RSmackerMovie::getCurrentMovie(), nullptr);
    collecting->setProperty("collecting", "0");
    EXPECT_FALSE(collecting->isCollecting());
    EXPECT_EQ(RSmackerMovie::getCurrentMovie(), collecting);
    EXPECT_TRUE(stage.world().isPaused());
    // The picture went to the bounds' top-left, on the canvas and the window.
    EXPECT_EQ(stage.shown(99, 49), 20u);
    EXPECT_EQ(stage.offscreen(99, 49), 20u);
    // Direct from here on: the next frame is decoded into the world's canvas.
    const size_t from = library_->calls().size();
    // This pass decodes frame 1, so the pixel checked below turns from 20 to 21.
    stage.run(1);
    EXPECT_EQ(callsSince(from)[1], "toBuffer 0 0 640 480 0");
    EXPECT_EQ(stage.shown(5, 5), 21u);
    // Deleted while still playing, so the destructor has to lift the pause itself.
    delete collecting;
    EXPECT_FALSE(stage.world().isPaused());

    // A stopped movie that leaves collecting holds the stage paused and the
    // cursor hidden until it is deleted; then both come back.
    RSmackerMovie* stopped = create("C:\\movies\\small.smk 0 0 -1 1 1");
    stopped->setProperty("collecting", "0");
    EXPECT_TRUE(stage.world().isPaused());
    EXPECT_TRUE(OMCursor::isHidden());
    delete stopped;
    EXPECT_FALSE(stage.world().isPaused());
    EXPECT_FALSE(OMCursor::isHidden());
}

// Reads the summary through its two properties. An argument sets the index, and a read without one
// takes the next index, so the order of the reads below matters.
TEST_F(MovieTest, SummaryTextsWalkInIndexOrderAndCountsReadTheLibrary)
{
    host::TestMovieContent content = solidMovie(4, 4, 2);
    // Word i holds 100 + i, so a value read back tells which word it came from.
    for (int i = 0; i < RSmackerMovie::kStatisticWords; ++i)
        content.summary[i] = uint32_t(100 + i);
    library_->addMovie("/movies/a.smk", content);
    RSmackerMovie* movie = create("C:\\movies\\a.smk");
    RSmackerMovie* none = create("C:\\movies\\gone.smk");

    EXPECT_EQ(get(movie, "summaryText", "0"), "Total playback time in milliseconds (not including open time)");
    std::vector<std::string> texts;
    // The read above was index 0, so these are indexes 1 to 19 and texts[k] belongs to index k +
    // 1. The two empty texts are therefore indexes 16 and 17.
    for (int i = 1; i <= 19; ++i)
        texts.push_back(get(movie, "summaryText"));
    EXPECT_EQ(texts[0], "Milliseconds*100 per frame (15 frames/sec = 6666)");
    EXPECT_EQ(texts[14], "The size of the average frame in bytes");
    EXPECT_EQ(texts[15], "");
    EXPECT_EQ(texts[16], "");
    EXPECT_EQ(texts[17], "The highest amount of memory used to playback this animation");
    EXPECT_EQ(texts[18], "Total amount of memory allocated for the extra buffer");
    // The walk has reached index 20, the last one with a text; the read after it gets an empty
    // string.
    EXPECT_EQ(get(movie, "summaryText"), "Highest amount of data used in the extra buffer");
    EXPECT_EQ(get(movie, "summaryText"), "");

    // Counts: indexes 0-15 and 18-20 name the words in order, 16 and 17 none.
    const std::pair<const char*, const char*> counts[] = {{"0", "100"}, {"15", "115"}, {"16", "0"},
                                                          {"17", "0"},  {"18", "116"}, {"20", "118"},
                                                          {"21", "0"},  {"-4", "0"}};
    // Past the gap the index runs two ahead of the word: 18 gives word 16, which is 116, and 20
    // gives word 18. Indexes outside the range read 0.
    for (const auto& [index, value] : counts)
        EXPECT_EQ(get(movie, "summary", index), value) << index;
    EXPECT_EQ(get(movie, "summary", "3"), "103");
    EXPECT_EQ(get(movie, "summary"), "104") << "the next read walks on";
    // Without a movie: counts read 0, the texts are the same.
    EXPECT_EQ(get(none, "summary", "3"), "0");
    EXPECT_EQ(get(none, "summaryText", "13"), "The number of the slowest frame");
    // Closes the movie but keeps the trinket, which then answers like one that had no movie from
    // the start.
    movie->invokeMethod("release", OMScriptArgsEnd);
    EXPECT_EQ(library_->calls().back(), "close");
    EXPECT_EQ(get(movie, "summary", "3"), "0");
    delete none;
    delete movie;
}

// The words after the file name are x, y, the buffer size, the use of the palette and collecting;
// those left out become 0 0 -1 1 0. The state text gives the name as it was written, not the path
// that was opened, and x and y come back as 0.
TEST_F(MovieTest, CreationTextsChooseTheOpenAndTheStateTellsThem)
{
    library_->addMovie("/movies/a.smk", solidMovie(4, 4, 2));
    struct Row {
        const char* text;
        int openSwitch;
        const char* open;
        const char* state;
    };
    const Row rows[] = {
        {"C:\\movies\\a.smk", 1, "open /movies/a.smk FE400 -1", "C:\\movies\\a.smk 0 0 -1 1 0"},
        {"C:\\movies\\a.smk 7 8 4096 0 1", 1, "open /movies/a.smk FE400 4096", "C:\\movies\\a.smk 0 0 4096 0 1"},
        {"C:\\movies\\a.smk 0 0 12", 0, "open /movies/a.smk 400 12", "C:\\movies\\a.smk 0 0 12 1 0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // Must come before the creation, because the movie is opened in the constructor. With the
        // switch at 0 the library gets 400 in place of FE400; the fixture sets it back to 1.
        RSmackerMovie::setOpenSwitch(row.openSwitch);
        RSmackerMovie* movie = create(row.text);
        EXPECT_EQ(library_->calls().back(), row.open);
        OMScriptResult state;
        movie->stateString(state);
        EXPECT_STREQ(state.text(), row.state);
        delete movie;
    }
}

// The movie is made through its constructor and not from a creation text, because "finished" fires
// during construction and a handler set afterwards would miss it.
TEST_F(MovieTest, AMovieTheLibraryCannotOpenIsATrinketWithoutOne)
{
    int finished = 0;
    struct Count {
        int* n;
        void fire() { ++*n; }
    } count{&finished};
    const OMMethodLink<Count> link(&count, &Count::fire);
    // The last argument asks for collecting. Without a movie that has no effect, as isCollecting
    // shows further down.
    auto* movie = new RSmackerMovie("C:\\movies\\gone.smk", 0, 0, &link, -1, 1, 1);
    EXPECT_EQ(library_->calls().back(), "open /movies/gone.smk failed");
    EXPECT_EQ(finished, 1) << "at once, from the constructor";
    EXPECT_FALSE(movie->hasMovie());
    EXPECT_EQ(movie->getBounds(), OMRect()) << "the bounds stay as the base made them";
    movie->start();
    movie->setCollecting(true);
    EXPECT_FALSE(movie->isPlaying());
    EXPECT_FALSE(movie->isCollecting());
    EXPECT_FALSE(stage.world().isPaused());
    delete movie;
    EXPECT_EQ(finished, 1) << "nothing played, so nothing stopped";
}

// The name is given in other letter case than the file on disk, and without a folder.
TEST_F(MovieTest, TheFileNameIsFoundThroughTheSearchPath)
{
    hosttest::TempFolder folder;
    // The file has to exist for the search to find it, but its content does not matter: the test
    // library goes by the path.
    hosttest::writeText(folder / "Clip.smk", "movie");
    OMSearchPath::addDirectory(("C:" + folder.path()).c_str(), true);
    // Entered under the spelling on disk, so the movie opens only if the search gives back
    // "Clip.smk" and not the name asked for.
    library_->addMovie(folder / "Clip.smk", solidMovie(4, 4, 2));
    RSmackerMovie* movie = create("CLIP.SMK");
    EXPECT_TRUE(movie->hasMovie());
    delete movie;
}

// Fills in entry 1 of a movie record in the layout that the format word describes, and compares
// the colour made from it.
TEST_F(MovieTest, ThePaletteConversionFollowsTheFormatWord)
{
    struct Row {
        uint32_t format;
        std::vector<uint8_t> bytes;  // of entry 1
        size_t entrySize;
        uint16_t red, green, blue;
    };
    // Bytes are widened by 257, so 1, 2, 3 become 257, 514, 771 and 255 would become 65535. Bit 2
    // swaps red and blue, bit 4 adds a spare component, and bit 8 puts the spare one first but
    // changes nothing without bit 4. Bit 1 means 16-bit components, low byte first and taken as
    // they are: 0x34, 0x12 is 0x1234.
    const Row rows[] = {
        {0x0, {1, 2, 3}, 3, 257, 514, 771},
        {0x2, {1, 2, 3}, 3, 771, 514, 257},
        {0x4, {1, 2, 3, 9}, 4, 257, 514, 771},
        {0x6, {1, 2, 3, 9}, 4, 771, 514, 257},
        {0xC, {9, 1, 2, 3}, 4, 257, 514, 771},
        {0x8, {1, 2, 3}, 3, 257, 514, 771},
        {0x1, {0x34, 0x12, 0x78, 0x56, 0xBC, 0x9A}, 6, 0x1234, 0x5678, 0x9ABC},
        {0x3, {0x34, 0x12, 0x78, 0x56, 0xBC, 0x9A}, 6, 0x9ABC, 0x5678, 0x1234},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.format);
        host::MovieRecord record;
        record.paletteFormat = row.format;
        // Entry 1 begins one entry size into the palette, so a wrong size is noticed, which it
        // would not be at entry 0.
        std::copy(row.bytes.begin(), row.bytes.end(), record.palette.begin() + std::ptrdiff_t(row.entrySize));
        OMColor colors[256];
        RSmackerMovie::convertPalette(record, colors);
        EXPECT_EQ(colors[1].getRed(), row.red);
        EXPECT_EQ(colors[1].getGreen(), row.green);
        EXPECT_EQ(colors[1].getBlue(), row.blue);
    }
    // Wide entries of four components pass the record's bytes halfway: the
    // rest are black, never read from beyond it.
    host::MovieRecord record;
    record.paletteFormat = 0x5;
    // With every byte at 0xFF an entry read from the record is white, so a black one cannot have
    // come from it. Entries of 8 bytes fill 1024 bytes after 128 of them, hence the border between
    // 127 and 128.
    record.palette.fill(0xFF);
    OMColor colors[256];
    RSmackerMovie::convertPalette(record, colors);
    EXPECT_EQ(colors[127].getRed(), 0xFFFF);
    EXPECT_EQ(colors[128].getRed(), 0);
    EXPECT_EQ(colors[255].getBlue(), 0);
}

// A deep stage of its own: the movie's indexes arrive as the palette's
// colours.
TEST(MovieDeepCanvas, ReceivesThePalettesColours)
{
    // This test and the ones after it do without the fixture, whose stage is made before the test
    // body runs: the screen depth has to be set first. So the library is swapped in and put back
    // by hand.
    hosttest::TestDeviceScope sound;
    auto owned = std::make_unique<host::TestMovieLibrary>();
    host::TestMovieLibrary* library = owned.get();
    std::unique_ptr<host::MovieLibrary> previous = host::useMovieLibrary(std::move(owned));
    host::TestMovieContent content = solidMovie(16, 8, 2);
    std::vector<host::RgbQuad> colors(256);
    // The parts are picked to survive 16 bits: 8 and 248 are multiples of 8 and 16 is a multiple
    // of 4, so five or six bits hold them without loss.
    colors[20] = host::RgbQuad{248, 16, 8, 0};  // blue, green, red
    colors[21] = host::RgbQuad{0, 128, 64, 0};
    content.frames[0].palette = colors;
    library->addMovie("/movies/a.smk", content);
    for (const int depth : {16, 24, 32}) {
        SCOPED_TRACE(depth);
        // A screen of that depth, so that the window is as deep as the stage.
        host::ScreenFormat format = host::screenFormat();
        format.bitsPerPixel = depth;
        host::setScreenFormat(format);
        uitest::HeadlessWorld headless;
        OMApp app(2, OMRect(0, 0, 640, 480), depth);
        OMTrinketWorld world(OMRect(0, 0, 640, 480), new OMPaletteURL, 0, -1, -1, depth, 0);
        world.activate();
        for (const bool collecting : {false, true}) {
            // Lives for one turn of the loop, so the direct movie is gone before the collecting
            // one is made in the same world.
            RSmackerMovie movie("C:\\movies\\a.smk", 0, 0, nullptr, -1, 1, 0);
            movie.setCollecting(collecting);
            movie.start();
            omuitest::StopAfter stop(app, 1);
            app.run();
            const host::PixelBuffer& pixels = world.getOffscreenCanvas()->getPixels();
            // The 16 x 8 picture is centred at (640 - 16) / 2 = 312 and (480 - 8) / 2 = 236. The
            // added 3 and 2 pick a pixel inside it, at the same spot as in the direct case.
            const int32_t x = collecting ? 312 + 3 : 3, y = collecting ? 236 + 2 : 2;
            // pixelValue packs red, green and blue as the canvas stores them, so one expectation
            // serves the three depths.
            EXPECT_EQ(pixels.pixel(x, y), pixels.pixelValue(8, 16, 248)) << (collecting ? "collecting" : "direct");
        }
        // The reporter's engine warns about screens deeper than 16 bits.
        enginetest::ProfileScope reporter(OMProgramProfile::reporter);
        testing::internal::CaptureStderr();
        { RSmackerMovie movie("C:\\movies\\a.smk", 0, 0, nullptr, -1, 1, 0); }
        // The movie above sits in braces of its own, so both its creation and its end are over
        // when the captured text is taken.
        const std::string warned = testing::internal::GetCapturedStderr();
        EXPECT_EQ(warned.find("RSmackerMovie cannot draw to canvas of " + std::to_string(depth) + " bits.") !=
                      std::string::npos,
                  depth > 16);
    }
    host::resetScreenFormat();
    host::useMovieLibrary(std::move(previous));
}

// A 64 x 48 movie of frames at 10 a second, written by the movie writer
// into the folder; each frame's indexes and palette as paint gives them.
// False when the writer refuses it.
template <class Paint>
bool writeMovie(const hosttest::TempFolder& folder, const std::string& name, int frames, Paint paint)
{
    tools::SmkMovie smk;
    smk.width = 64;
    smk.height = 48;
    // Counted in hundred-thousandths of a second: 10000 is a tenth of a second.
    smk.frameTime = 10000;
    for (int f = 0; f < frames; ++f) {
        tools::SmkFrame frame;
        // New elements are zero, so what paint leaves alone is index 0.
        frame.indexes.resize(64 * 48);
        paint(f, frame);
        smk.frames.push_back(std::move(frame));
    }
    std::vector<uint8_t> bytes;
    std::string error;
    // The file is written only when the encoding succeeded; the writer's error text is not passed
    // on.
    return tools::writeSmk(smk, bytes, error) && tools::writeFileBytes(folder / name, bytes);
}

// "qvmps run": a script plays a movie from the movie writer in collecting
// mode over FFmpeg; the capture, while it plays, shows the frame centred
// over black, and a click on the movie after its end ends the script.
TEST(MovieRun, AScriptPlaysAWrittenMovieOnTheStage)
{
    hosttest::TempFolder folder;
    // Thirty frames take three seconds. The index climbs from 30 to 33 over the first four frames
    // and then stays, so the capture after one second does not depend on which frame is on show.
    ASSERT_TRUE(writeMovie(folder, "movie.smk", 30, [](int f, tools::SmkFrame& frame) {
        std::fill(frame.indexes.begin(), frame.indexes.end(), uint8_t(30 + std::min(f, 3)));
        for (int i = 0; i < 256; ++i) {
            // Index 33 has a colour that no other index has, so a picture stuck on one of the
            // first three frames would show the wrong one.
            frame.palette[size_t(i) * 3] = tools::smkLevel(uint8_t(i == 33 ? 40 : 200));
            frame.palette[size_t(i) * 3 + 1] = tools::smkLevel(uint8_t(i == 33 ? 220 : 20));
            frame.palette[size_t(i) * 3 + 2] = tools::smkLevel(uint8_t(100));
        }
    }));
    // The click handler ends the script, and "finished" is printed by the other handler, so the
    // order of the two output lines shows that the movie ended before the click.
    hosttest::writeText(folder / "movie.mps",
                        "m=RSmackerMovie movie.smk 0 0 -1 1 1\nset m finished onDone\nset m mouseDown onClick\n"
                        "play m\nwait\nprocedure onDone\n[\nsay finished\n]\n"
                        "procedure onClick\n[\nget m frames n\nsay frames n\nquit\n]\n");
    // The click comes at four seconds, one second after the movie's end, and at the middle of the
    // stage, where the centred movie lies.
    hosttest::writeText(folder / "input.txt", "after 1000 capture stage\nafter 4000 click 320 240\n");
    // Runs inside the folder so that the script, the timeline, the capture and the output are
    // found by their bare names.
    const std::string command = "cd '" + folder.path() + "' && QVHOST_TIMELINE=input.txt QVHOST_CAPTURE_DIR=. " +
                                testsupport::toolCommand("qvmps") + " run movie.mps >out.txt 2>&1";
    // The result is a wait status and not an exit code; it has to be tested and unpacked with the
    // macros below.
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 0) << hosttest::readText(folder / "out.txt");
    EXPECT_EQ(hosttest::readText(folder / "out.txt"), "finished\nframes 30\n");
    const auto shown = host::readPng(folder / "stage.png");
    ASSERT_TRUE(shown);
    // Packed as red, green, blue from the top. The levels go through smkLevel as they did when
    // written, so the comparison is exact.
    const uint32_t last = (uint32_t(tools::smkLevel(40)) << 16) | (uint32_t(tools::smkLevel(220)) << 8) |
                          tools::smkLevel(100);
    EXPECT_EQ(shown->pixel(320, 240), last);
    // The first pixel of the picture: (640 - 64) / 2 = 288 and (480 - 48) / 2 = 216. The pixel to
    // its left must already be black.
    EXPECT_EQ(shown->pixel(288, 216), last);
    EXPECT_EQ(shown->pixel(287, 216), 0x000000u);
    EXPECT_EQ(shown->pixel(5, 5), 0x000000u);
}

// A written movie over the movie library: frame 1 brings a new palette and
// moves only one 4 x 4 block of indexes; every frame after it repeats it.
// Direct and collecting, on 8 and 32-bit stages, the window then shows the
// whole picture in the new colours, not only the block.
TEST(MovieRecolour, ANewPaletteInTheMiddleRedrawsTheWholePicture)
{
    hosttest::TempFolder folder;
    ASSERT_TRUE(writeMovie(folder, "recolour.smk", 10, [](int f, tools::SmkFrame& frame) {
        std::fill(frame.indexes.begin(), frame.indexes.end(), uint8_t(30));
        if (f > 0) {
            for (int y = 8; y < 12; ++y)
                for (int x = 16; x < 20; ++x)
                    frame.indexes[size_t(y * 64 + x)] = 31;
        }
        // Frame 0 paints index 30 red, the later frames green.
        for (int i = 0; i < 256; ++i) {
            // Index 31 differs from 30 in its blue alone, so the small block is a real change of
            // pixels between frames 0 and 1, while the rest of the picture changes by palette
            // only.
            frame.palette[size_t(i) * 3] = tools::smkLevel(f == 0 ? 200 : 20);
            frame.palette[size_t(i) * 3 + 1] = tools::smkLevel(f == 0 ? 20 : 200);
            frame.palette[size_t(i) * 3 + 2] = tools::smkLevel(i == 31 ? 240 : 40);
        }
    }));
    const std::string moviePath = "C:" + folder.path() + "/recolour.smk";

    hosttest::TestDeviceScope sound;
    for (const int depth : {8, 32}) {
        host::ScreenFormat format = host::screenFormat();
        format.bitsPerPixel = depth;
        host::setScreenFormat(format);
        for (const bool collecting : {false, true}) {
            SCOPED_TRACE(std::to_string(depth) + (collecting ? " collecting" : " direct"));
            uitest::HeadlessWorld headless;
            OMApp app(2, OMRect(0, 0, 640, 480), depth);
            OMTrinketWorld world(OMRect(0, 0, 640, 480), new OMPaletteURL, 0, -1, -1, depth, 0);
            world.activate();
            {
                // Lets the world draw itself before the movie exists, so that its first drawing
                // does not mix with the movie's. The braces end the stop helper before the next
                // one is made.
                omuitest::StopAfter settle(app, 3);
                app.run();
            }
            RSmackerMovie movie(moviePath.c_str(), 0, 0, nullptr, -1, 1, 0);
            ASSERT_TRUE(movie.getMovie());
            movie.setCollecting(collecting);
            movie.start();
            // Frame 0, then frame 1 once its time has come.
            for (const uint32_t at : {0u, 150u, 200u}) {
                // Time moves only by these steps. A frame lasts 100 ms, so frame 0 is shown at 0
                // and frame 1 is due by 150. The cast holds as long as the host's clock is a
                // VirtualClock.
                static_cast<host::VirtualClock&>(host::clock()).set(at);
                omuitest::StopAfter stop(app, 2);
                app.run();
            }
            ASSERT_TRUE(movie.isPlaying());
            // The number moves on once a frame has been shown, so 2 or more means that frame 1 is
            // already out.
            ASSERT_GE(movie.getMovie()->record().frameNumber, 2u) << "frame 1 is shown";
            // Read from the window and not from the canvas, since a canvas in the new colours does
            // not prove that the whole area was sent to the window.
            const host::PixelBuffer& shown = host::windowSurface(world.getHandle())->pixels();
            const int32_t left = collecting ? (640 - 64) / 2 : 0;
            const int32_t top = collecting ? (480 - 48) / 2 : 0;
            // Index 30 in the new colours: green on a deep stage, the index
            // itself on an 8-bit one (whose palette is the movie's).
            const uint32_t green = depth == 8 ? 30u
                                              : shown.pixelValue(tools::smkLevel(20), tools::smkLevel(200),
                                                                 tools::smkLevel(40));
            // These points all lie outside the block at x 16-19, y 8-11. Their index stays 30
            // throughout, so a redraw limited to the changed area would leave them in the old red
            // on the deep stage.
            for (const auto& [x, y] : {std::pair{2, 2}, std::pair{60, 44}, std::pair{40, 10}, std::pair{5, 40}})
                EXPECT_EQ(shown.pixel(left + x, top + y), green) << x << "," << y;
        }
    }
    host::resetScreenFormat();
}

} // namespace
