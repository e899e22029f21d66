// Free painting on the demo install's files, in-process on the virtual
// clock: strokes, the fill and the blend painted by scripted presses and
// moves, undo swapping back and forth, a stamp dropped half over the
// picture's edge, the ring of painting slots, paintings the folder has no
// room for, the brushes recoloured, the
// custom colour slots, the guide's first greeting and its hints, and the
// printed page; then the program's painting walk and a quit right after a
// stroke on the demo install.
#include "Creative/freeform/freeform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Creative/painttools.h"
#include "Creative/pickopts/pictureoptions.h"
#include "Creative/picturefiles.h"
#include "Creative/resourcefiles.h"
#include "Creative/screenlayout.h"
#include "Creative/studioanimations.h"
#include "Creative/studiousers.h"
#include "host/audio/null/nullwavedevice.h"
#include "host/print/recording_printer.h"
#include "omcanvs.h"
#include "omresfile.h"
#include "omsearch.h"
#include "tests/creative/creativeprogram.h"
#include "tests/creative/studiostage.h"

namespace {

using creativetest::EventLog;

// The pixels of a rectangle of an 8-bit canvas, row by row.
std::vector<uint8_t> pixels(OMMemCanvas* canvas, const OMRect& r)
{
    // Rows are packed without the canvas's pitch padding, so two results compare by pixels alone.
    // The right and bottom edges are exclusive, and a canvas that cannot be locked gives an empty
    // vector.
    std::vector<uint8_t> out;
    uint8_t* bits = nullptr;
    int32_t pitch = 0;
    if (!canvas->lockBits(&bits, &pitch))
        return out;
    for (int32_t y = r.top(); y < r.bottom(); ++y)
        for (int32_t x = r.left(); x < r.right(); ++x)
            out.push_back(bits[y * pitch + x]);
    return out;
}

uint8_t pixel(OMMemCanvas* canvas, int32_t x, int32_t y)
{
    // A rectangle one pixel wide and high. If the lock fails the vector is empty and at(0) throws,
    // which fails the test instead of reading past the end.
    return pixels(canvas, OMRect(x, y, x + 1, y + 1)).at(0);
}

// A picture file's pixels (after its 8-byte size).
std::vector<uint8_t> pictureFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A missing file reads as no bytes, so it gives the same empty result as one that holds
    // nothing after its size.
    return bytes.size() > 8 ? std::vector<uint8_t>(bytes.begin() + 8, bytes.end()) : std::vector<uint8_t>();
}

class Freeform : public creativetest::CreativeProgram {
protected:
    void SetUp() override
    {
        CreativeProgram::SetUp();
        // The previous device is kept so that TearDown can put it back; the null device lets
        // sounds be requested without audio hardware.
        previousDevice_ = host::useWaveOutDevice(std::make_unique<host::NullWaveOutDevice>());
        // Some state lasts across visits within one run, such as the custom colour slot that
        // starts at 10, so it is reset to keep the tests independent of their order.
        resetFreeformRun();
        for (int32_t& flag : productFlags)
            flag = 0;
        // The tests run with the first product alone unless they set the flags themselves.
        // updateProductFlags has to follow a change to the flags.
        productFlags[0] = 1;
        updateProductFlags();
        std::filesystem::create_directories(folder_ / "users");
        userFilePath = creativetest::windowsPath(folder_ / "users/user3.dat");
        playerName = "Ann";
    }
    void TearDown() override
    {
        // The activity is ended first, while the wave device, resource files, search path and user
        // file path it was started with are still in place.
        switchActivity(-1);
        host::useWaveOutDevice(std::move(previousDevice_));
        for (const char* file : {"CMSpeech", "Cursors"})
            closeResourceFile(file);
        OMSearchPath::clear();
        userFilePath.clear();
        playerName.clear();
        for (int32_t& flag : productFlags)
            flag = 0;
    }
    // Free painting made on the stage's first passes.
    FreeformActivity* enter(creativetest::StudioStage& stage)
    {
        // The user file, search path and resource files are set up before switchActivity, so they
        // are ready when the stage's passes make the activity. If something other than free
        // painting is current afterwards, the cast gives null, which the tests assert on.
        studioUserFile = new StudioUserFile(userFilePath.c_str());
        setupSearchPath((creativetest::windowsPath(root_ + "/e/data") + "\\").c_str());
        openResourceFile("Cursors");
        openResourceFile("CMSpeech");
        activityFactories[2] = &createFreeform;
        switchActivity(2);
        stage.run(2);
        return dynamic_cast<FreeformActivity*>(currentActivity);
    }
    // The list position of a screen entry.
    static int32_t at(FreeformActivity* f, int16_t id) { return f->getLayout()->findObject(id); }
    std::string picture(int32_t n) const { return folder_ / ("users/user3P" + std::to_string(n) + ".dat"); }

    std::unique_ptr<host::WaveOutDevice> previousDevice_;
};

TEST_F(Freeform, StrokesFillAndBlendPaintTheBackgroundAndUndoSwapsTwice)
{
    // Tool 0 (a 2 x 2 pencil) from (100, 100) to (130, 100) with a key
    // pressed in the middle, then from (400, 60) down to (400, 90); tool 2 (a 7 x 7 brush, the point moved up and
    // left by 3) from (100, 200) to (160, 200); the fill pressed at
    // (400, 300); the blend across the brush's line.
    creativetest::StudioStage stage(
        "at 1000 move 100 100\nat 1050 press\nat 1100 move 115 100\nat 1150 key A\nat 1200 move 130 100\n"
        "at 1300 release\nat 1350 move 400 60\nat 1360 press\nat 1400 move 400 90\nat 1450 release\n"
        "at 2000 move 100 200\nat 2050 press\nat 2100 move 130 200\nat 2150 move 160 200\nat 2300 release\n"
        "at 3000 move 404 304\nat 3050 press\nat 3400 release\n"
        "at 6050 move 20 330\nat 6060 press\nat 6070 release\nat 6080 click 200 370\nat 6090 move 300 250\n"
        "at 6100 press\nat 6110 move 300 250\nat 6115 move 301 250\nat 6120 move 300 250\nat 6125 move 301 250\nat 6130 move 300 250\nat 6135 move 301 250\nat 6140 move 300 250\nat 6145 move 301 250\nat 6150 move 300 250\nat 6155 move 301 250\nat 6160 move 300 250\nat 6165 move 301 250\nat 6170 move 300 250\nat 6175 move 301 250\nat 6180 move 300 250\nat 6185 move 301 250\nat 6190 move 300 250\nat 6195 move 301 250\nat 6200 move 300 250\nat 6205 move 301 250\nat 6210 move 300 250\nat 6215 move 301 250\nat 6220 move 300 250\nat 6225 move 301 250\nat 6230 move 300 250\nat 6235 move 301 250\nat 6240 move 300 250\nat 6245 move 301 250\nat 6250 move 300 250\nat 6255 move 301 250\nat 6260 move 300 250\nat 6265 move 301 250\nat 6270 move 300 250\nat 6275 move 301 250\nat 6280 move 300 250\nat 6285 move 301 250\nat 6290 move 300 250\nat 6295 move 301 250\nat 6300 move 300 250\nat 6305 move 301 250\nat 6310 move 300 250\nat 6315 move 301 250\nat 6320 move 300 250\nat 6325 move 301 250\nat 6330 move 300 250\nat 6335 move 301 250\nat 6340 move 300 250\nat 6345 move 301 250\nat 6350 move 300 250\nat 6355 move 301 250\nat 6360 move 300 250\nat 6365 move 301 250\nat 6370 move 300 250\nat 6375 move 301 250\nat 6380 move 300 250\nat 6385 move 301 250\nat 6390 move 300 250\nat 6395 move 301 250\nat 6400 move 300 250\nat 6405 move 301 250\nat 6410 move 300 250\nat 6415 move 301 250\nat 6420 move 300 250\nat 6425 move 301 250\nat 6430 move 300 250\nat 6435 move 301 250\nat 6440 move 300 250\nat 6445 move 301 250\nat 6450 move 300 250\nat 6455 move 301 250\nat 6460 move 300 250\nat 6465 move 301 250\nat 6470 move 300 250\nat 6475 move 301 250\nat 6480 move 300 250\nat 6485 move 301 250\nat 6490 move 300 250\nat 6495 move 301 250\nat 6500 move 300 250\nat 6505 move 301 250\nat 6510 move 300 250\nat 6515 move 301 250\nat 6520 move 300 250\nat 6525 move 301 250\nat 6530 move 300 250\nat 6535 move 301 250\nat 6540 move 300 250\nat 6545 move 301 250\nat 6550 move 300 250\nat 6555 move 301 250\nat 6560 move 300 250\nat 6565 move 301 250\nat 6570 move 300 250\nat 6575 move 301 250\nat 6580 move 300 250\nat 6585 move 301 250\nat 6590 move 300 250\nat 6595 move 301 250\nat 6600 move 300 250\nat 6605 move 301 250\nat 6610 move 300 250\nat 6615 move 301 250\nat 6620 move 300 250\nat 6625 move 301 250\nat 6630 move 300 250\nat 6635 move 301 250\nat 6640 move 300 250\nat 6645 move 301 250\nat 6650 move 300 250\nat 6655 move 301 250\nat 6660 move 300 250\nat 6665 move 301 250\nat 6670 move 300 250\nat 6675 move 301 250\nat 6680 move 300 250\nat 6685 move 301 250\nat 6690 move 300 250\nat 6695 move 301 250\nat 6700 move 300 250\nat 6705 move 301 250\nat 6710 move 300 250\nat 6715 move 301 250\nat 6720 move 300 250\nat 6725 move 301 250\nat 6730 move 300 250\nat 6735 move 301 250\nat 6740 move 300 250\nat 6745 move 301 250\nat 6750 move 300 250\nat 6755 move 301 250\nat 6760 move 300 250\nat 6765 move 301 250\nat 6770 move 300 250\nat 6775 move 301 250\nat 6780 move 300 250\nat 6785 move 301 250\nat 6790 move 300 250\nat 6795 move 301 250\nat 6800 move 300 250\nat 6805 move 301 250\nat 6810 move 300 250\nat 6815 move 301 250\nat 6820 move 300 250\nat 6825 move 301 250\nat 6830 move 300 250\nat 6835 move 301 250\nat 6840 move 300 250\nat 6845 move 301 250\nat 6850 move 300 250\nat 6855 move 301 250\nat 6860 move 300 250\nat 6865 move 301 250\nat 6870 move 300 250\nat 6875 move 301 250\nat 6880 move 300 250\nat 6885 move 301 250\nat 6890 move 300 250\nat 6895 move 301 250\nat 6900 move 300 250\nat 6905 move 301 250\nat 6910 move 300 250\nat 6915 move 301 250\nat 6920 move 300 250\nat 6925 move 301 250\nat 6930 move 300 250\nat 6935 move 301 250\nat 6940 move 300 250\nat 6945 move 301 250\nat 6950 move 300 250\nat 6955 move 301 250\nat 6960 move 300 250\nat 6965 move 301 250\nat 6970 move 300 250\nat 6975 move 301 250\nat 6980 move 300 250\nat 6985 move 301 250\nat 6990 move 300 250\nat 6995 move 301 250\nat 7000 move 300 250\nat 7005 move 301 250\nat 7010 move 300 250\nat 7015 move 301 250\nat 7020 move 300 250\nat 7025 move 301 250\nat 7030 move 300 250\nat 7035 move 301 250\nat 7040 move 300 250\nat 7045 move 301 250\nat 7050 move 300 250\nat 7055 move 301 250\nat 7060 move 300 250\nat 7065 move 301 250\nat 7070 move 300 250\nat 7075 move 301 250\nat 7080 move 300 250\nat 7085 move 301 250\nat 7090 move 300 250\nat 7095 move 301 250\nat 7100 move 300 250\nat 7105 move 301 250\nat 7150 release\n");
    // The script only moves and presses the pointer; the tools and colours are mostly chosen by
    // direct clicks on the activity between runUntil calls. Each choice has to be made before the
    // clock reaches the press it is meant for, so the stops at 1500, 2500 and 5900 fall between
    // the scripted strokes.
    FreeformActivity* f = enter(stage);
    ASSERT_TRUE(f);
    OMMemCanvas* canvas = f->getBackgroundCanvas();
    ASSERT_TRUE(canvas);
    EXPECT_EQ(f->getPictureArea(), OMRect(10, 10, 470, 340));
    EXPECT_EQ(f->getTool(), 2);

    f->click(at(f, 17060));  // slot 0
    f->click(at(f, 17100));  // the pencil
    const uint8_t pencil = f->getCurrentColour();
    EXPECT_EQ(pencil, 191);
    stage.runUntil(1500);
    // Dabs three pixels apart: columns 100, 101, 103, 104 ... 127, 128.
    std::string row;
    for (int32_t x = 98; x < 133; ++x)
        row += pixel(canvas, x, 100) == pencil ? '#' : '.';
    // The row starts at x 98, so two dots come before the first dab at 100. Ten dabs follow, the
    // last at 127 and 128, and the end point 130 stays unpainted. The spacing runs on through the
    // move at 115 and the key press, so neither restarts the stroke.
    EXPECT_EQ(row, "..##.##.##.##.##.##.##.##.##.##....");
    std::string column;
    for (int32_t y = 58; y < 93; ++y)
        column += pixel(canvas, 400, y) == pencil ? '#' : '.';
    // The downward stroke is read from y 58, as far before its start as the row was, so the same
    // spacing must give the same string.
    EXPECT_EQ(column, row);
    EXPECT_FALSE(f->isStroke());
    EXPECT_TRUE(f->isModified());

    f->click(at(f, 17062));  // slot 2
    f->click(at(f, 17102));  // the brush
    const uint8_t brush = f->getCurrentColour();
    EXPECT_EQ(brush, 225);
    stage.runUntil(2500);
    // Dabs at x 97, 100, ... 154, each 7 wide; the end point is not dabbed.
    for (int32_t x = 97; x < 161; ++x)
        EXPECT_EQ(pixel(canvas, x, 200), brush) << x;
    EXPECT_NE(pixel(canvas, 162, 200), brush);

    f->click(at(f, 17064));  // slot 4
    f->click(at(f, 17101));  // the fill, pressed at (400, 300)
    const uint8_t fill = f->getCurrentColour();
    // Read before the press at 3050, so that the later check can show the fill really changed this
    // pixel.
    const uint8_t ground = pixel(canvas, 400, 300);
    // Ten milliseconds after the press only a small part is filled. Comparing this count with the
    // one at 5900 shows that the fill spreads over time; an instant fill would make the two counts
    // about equal.
    stage.runUntil(3060);
    size_t early = 0;
    for (uint8_t p : pixels(canvas, f->getPictureArea()))
        early += p == fill;
    stage.runUntil(5900);
    size_t late = 0;
    for (uint8_t p : pixels(canvas, f->getPictureArea()))
        late += p == fill;
    EXPECT_GT(early, 0u);
    EXPECT_GT(late, 20 * early);
    // Points far from the press and near different edges of the picture, to show that the fill
    // reached across it and around the strokes.
    for (auto [x, y] : {std::pair{400, 300}, {300, 320}, {460, 330}, {20, 330}, {440, 30}})
        EXPECT_EQ(pixel(canvas, x, y), fill) << x << "," << y;
    EXPECT_NE(ground, fill);

    // A second fill spreads from the far corner; the blend, wiggled where
    // it passes, pulls the pixels back toward what they held at its
    // previous mix.
    f->click(at(f, 17065));  // slot 5
    // Slot 5 is chosen while the fill is still the current tool, so the scripted press at 6060
    // starts a fill in this colour. The script then clicks the screen at (200, 370) and holds the
    // next press near (300, 250) until 7150.
    const uint8_t second = f->getCurrentColour();
    stage.runUntil(9000);
    // An 11 x 11 area up and left of the wiggling pointer. One pixel that kept another colour is
    // enough, because how many do depends on how the blend and the spreading fill meet.
    const OMRect square(289, 239, 300, 250);
    size_t held = 0;
    for (uint8_t p : pixels(canvas, square))
        held += p != second;
    EXPECT_GT(held, 0u);
    // One point on each side of the square, to show that the blend's effect is local and the
    // second fill covered its surroundings.
    for (auto [x, y] : {std::pair{280, 245}, {310, 245}, {295, 230}, {295, 260}})
        EXPECT_EQ(pixel(canvas, x, y), second) << x << "," << y;

    // Undo swaps the picture with the one captured as the blend began;
    // again, and it is back.
    const std::vector<uint8_t> blended = pixels(canvas, f->getPictureArea());
    f->click(at(f, 17051));
    stage.run(3);
    const std::vector<uint8_t> undone = pixels(canvas, f->getPictureArea());
    EXPECT_NE(undone, blended);
    f->click(at(f, 17051));
    stage.run(3);
    EXPECT_EQ(pixels(canvas, f->getPictureArea()), blended);
    // A third press gives the undone picture again, so undo keeps exchanging the same two pictures
    // and does not go further back.
    f->click(at(f, 17051));
    stage.run(3);
    EXPECT_EQ(pixels(canvas, f->getPictureArea()), undone);
}

TEST_F(Freeform, AStampOverThePicturesEdgeIsClippedAndStaysInHandUntilDroppedElsewhere)
{
    creativetest::StudioStage stage("at 1000 move 470 100\nat 2000 move 560 200\nat 3000 move 580 400\n");
    FreeformActivity* f = enter(stage);
    ASSERT_TRUE(f);
    OMMemCanvas* canvas = f->getBackgroundCanvas();
    // Noted before the stamp is picked up, since this is the place it has to return to when it is
    // put back.
    const OMRect home = f->getStampSet(1)->getBounds();
    EXPECT_TRUE(f->getStampArea().contains(OMPoint(home.left(), home.top())));
    const uint8_t colour = f->getCurrentColour();
    // Taken before the drop: the strip right of the picture that the stamp's right half will
    // cover.
    const std::vector<uint8_t> outside = pixels(canvas, OMRect(470, 70, 500, 130));
    f->pickStampSet(f->getUpperSet());
    EXPECT_EQ(f->getHeldSet(), 1);
    stage.runUntil(1500);
    // Centred on the pointer: 440-500 across the picture's right edge.
    EXPECT_EQ(f->getStampSet(1)->getBounds().left(), 440);
    EXPECT_TRUE(f->isModified());
    // With a stamp in hand, a click on list entry 0 drops it at the pointer. Each runUntil
    // therefore has to bring the pointer to the wanted place first: the picture's edge, then the
    // word area, then the guide.
    f->click(0);
    EXPECT_EQ(pixel(canvas, 445, 80), colour);
    EXPECT_EQ(pixel(canvas, 445, 120), colour);
    EXPECT_EQ(pixels(canvas, OMRect(470, 70, 500, 130)), outside);
    EXPECT_EQ(f->getHeldSet(), 1);
    // Over the word area it goes home; over the guide it makes the guide
    // speak.
    stage.runUntil(2500);
    f->click(0);
    EXPECT_EQ(f->getHeldSet(), -1);
    EXPECT_EQ(f->getStampSet(1)->getBounds(), home);
    // The drop over the word area emptied the hand, so the set has to be picked up again before
    // the guide can be tried.
    f->pickStampSet(1);
    stage.runUntil(3500);
    f->click(0);
    EXPECT_EQ(f->getHeldSet(), -1);
    EXPECT_EQ(f->getGuideState(), 9);
}

TEST_F(Freeform, PicturesGoIntoTheRingOfPaintingSlotsAndComeBackThroughTheChooser)
{
    // The pointer over the word area, where a stamp in hand follows it and
    // a click sends it home (the last pointer position outlives a test).
    creativetest::StudioStage stage("at 1000 move 560 200\n");
    FreeformActivity* f = enter(stage);
    ASSERT_TRUE(f);
    // A reference into the live record, so the counts written below are the ones the next save
    // works from.
    StudioUserRecord& r = studioUserFile->record;
    // Nothing painted: nothing saved, and the chooser opens.
    f->click(at(f, 17173));
    stage.run(3);
    EXPECT_FALSE(std::filesystem::exists(picture(15)));
    EXPECT_EQ(r.paintingPictureCount, 0);
    EXPECT_TRUE(pictureOptionsUp);
    EXPECT_EQ(pictureOptionsMode, 1);
    closePictureOptionsPanel();
    stage.runUntil(1500);

    struct Case {
        uint8_t count, last;
        int32_t file;
        uint8_t countAfter, lastAfter;
    };
    // A save goes to the slot after the last one, and the file number is 14 plus that slot: last
    // 13 gives slot 14 and file 28. After slot 14 it wraps to slot 1 and file 15, while the count
    // stays at 14.
    const Case cases[] = {{0, 0, 15, 1, 1}, {1, 1, 16, 2, 2}, {13, 13, 28, 14, 14}, {14, 14, 15, 14, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The first case has already written picture 15, so without this removal the last case
        // would find the file even if it saved nothing.
        std::filesystem::remove(picture(c.file));
        r.paintingPictureCount = c.count;
        r.paintingPictureLast = c.last;
        // A stamp in hand marks the picture changed.
        f->pickStampSet(0);
        stage.run(2);
        f->savePicture();
        EXPECT_TRUE(std::filesystem::exists(picture(c.file)));
        EXPECT_EQ(r.paintingPictureCount, c.countAfter);
        EXPECT_EQ(r.paintingPictureLast, c.lastAfter);
        stage.run(1);
    }
    // The last save (picture 15) chosen in the chooser's thumbnails comes
    // back onto the picture area.
    const std::vector<uint8_t> saved = pictureFile(picture(15));
    ASSERT_EQ(saved.size(), size_t(460 * 330));
    // The pointer rests over the word area, so this click sends the held stamp home before the
    // chooser is opened.
    f->click(0);
    EXPECT_EQ(f->getHeldSet(), -1);
    f->click(at(f, 17173));
    stage.run(3);
    ASSERT_TRUE(pictureOptionsPanel);
    // Picture file 15 is chosen as number 15 + 14 = 29, and the activity then reports 29 as its
    // current background.
    pictureOptionsPanel->choose(15 + 14);
    stage.run(4);
    EXPECT_EQ(f->getCurrentBackground(), 29);
    EXPECT_EQ(pixels(f->getBackgroundCanvas(), f->getPictureArea()), saved);
}

TEST_F(Freeform, EachPaintingTheFolderHasNoRoomForIsSaidAndNotCounted)
{
    EventLog log;
    creativetest::StudioStage stage("at 1000 move 560 200\n");
    FreeformActivity* f = enter(stage);
    ASSERT_TRUE(f);
    StudioUserRecord& r = studioUserFile->record;
    // With slot 3 last used, the next save aims at slot 4, which is file 18.
    r.paintingPictureCount = 3;
    r.paintingPictureLast = 3;
    const host::SafeSaveProbe before = host::setSafeSaveProbe(&creativetest::noRoomForPictures);
    for (int painting = 0; painting < 2; ++painting) {
        f->pickStampSet(0);
        stage.run(2);
        // This save fails, yet it still ends the picture's changed state, so the call after it
        // neither tries nor reports again. Without that the log would hold four failures instead
        // of two.
        f->savePicture();
        // Said once for the one picture: nothing is left to save again.
        f->savePicture();
        stage.run(1);
    }
    // The earlier probe goes back before the checks, one of which can leave the test early;
    // otherwise later tests would also find no room.
    host::setSafeSaveProbe(before);
    // The ring stays: both went for picture 18, neither was counted.
    EXPECT_FALSE(std::filesystem::exists(picture(18)));
    EXPECT_EQ(r.paintingPictureCount, 3);
    EXPECT_EQ(r.paintingPictureLast, 3);
    const std::string path = creativetest::windowsPath(picture(18));
    EXPECT_EQ(log.lines("save-failed"), std::vector<std::string>(2, "save-failed " + path));
    const std::vector<std::string> alerts = log.lines("message-box");
    // Two paintings give two messages. Both name file 18, because a failed save does not move the
    // ring on.
    ASSERT_EQ(alerts.size(), 2u);
    for (const std::string& alert : alerts)
        EXPECT_NE(alert.find("user3P18.dat\""), std::string::npos) << alert;
}

TEST_F(Freeform, BrushesTakeEachColourAfreshAndTheCustomButtonWalksTheCustomSlots)
{
    creativetest::StudioStage stage;
    FreeformActivity* f = enter(stage);
    ASSERT_TRUE(f);
    // Draws the brush on a cleared canvas and lists the distinct colours it leaves. Index 0 is the
    // cleared ground and is not counted, so a brush of colour 0 would give an empty list.
    auto brushColours = [&] {
        OMMemCanvas canvas(16, 16, 8);
        canvas.clear(OMColor(0));
        f->getBrush(2)->drawImageTo(0, 0, 0, &canvas);
        std::vector<uint8_t> seen;
        for (uint8_t p : pixels(&canvas, OMRect(0, 0, 16, 16)))
            if (p != 0 && std::find(seen.begin(), seen.end(), p) == seen.end())
                seen.push_back(p);
        return seen;
    };
    f->click(at(f, 17061));
    EXPECT_EQ(brushColours(), std::vector<uint8_t>{210});
    f->click(at(f, 17066));
    // Only the new colour may appear: a trace of 210 would mean the brush was recoloured over its
    // earlier state.
    EXPECT_EQ(brushColours(), std::vector<uint8_t>{81});

    // Each press with a fixed colour current moves on (from 10 at the
    // start of the run); the mixed colour lands in the slot; a press with
    // a custom slot current keeps it.
    const int32_t expected[] = {8, 9, 10, 8};
    for (int32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // The previous pass left a custom slot current, which the button would keep, so a fixed
        // colour is chosen first.
        f->click(at(f, int16_t(17060 + i)));
        f->click(at(f, 17050));
        EXPECT_EQ(f->getCustomSlot(), expected[i]);
        EXPECT_EQ(f->getColourSlot(), expected[i]);
        EXPECT_EQ(pictureOptionsMode, 2);
        stage.run(3);
        ASSERT_TRUE(pictureOptionsUp);
        // Stands for the player's mixing: the panel's colour is set directly, and the passes after
        // closing carry it into the slot and the brushes.
        pictureOptionsColour = uint8_t(70 + i);
        closePictureOptionsPanel();
        stage.run(3);
        EXPECT_EQ(f->getColour(expected[i]), 70 + i);
        EXPECT_EQ(f->getCurrentColour(), 70 + i);
        EXPECT_EQ(brushColours(), std::vector<uint8_t>{uint8_t(70 + i)});
    }
    // Slot 8 is current from the last pass, so this press stays on it and does not move on to 9.
    f->click(at(f, 17050));
    EXPECT_EQ(f->getCustomSlot(), 8);
    EXPECT_EQ(f->getColourSlot(), 8);
}

TEST_F(Freeform, ANewPlayerHearsTheFirstGreetingOnlyAndHintsFollowUsedTips)
{
    EventLog log;
    creativetest::StudioStage stage;
    FreeformActivity* f = enter(stage);
    ASSERT_TRUE(f);
    stage.runUntil(40000);
    std::vector<int> clips;
    for (const std::string& line : log.lines("sound")) {
        // Skips the six characters of "sound " to reach the clip number. The range then leaves out
        // clips that are not checked here.
        const int id = std::atoi(line.c_str() + 6);
        if (id >= 17500 && id <= 17562)
            clips.push_back(id);
    }
    ASSERT_FALSE(clips.empty());
    EXPECT_EQ(clips.front(), 17500);
    EXPECT_EQ(clips.back(), 17507);
    EXPECT_EQ(studioUserFile->record.paintingVisits, 0);
    EXPECT_EQ(f->getGuideState(), 4);

    for (uint8_t& tip : studioUserFile->record.paintingTips)
        tip = 0x40;
    f->setGuideState(7);
    stage.runUntil(41000);
    const std::vector<std::string> after = log.lines("sound");
    ASSERT_FALSE(after.empty());
    // The last clip of the range was 17507 before the state was set, so 17535 at the end of the
    // log must have been played since then.
    EXPECT_EQ(after.back(), "sound 17535");
}

TEST_F(Freeform, PrintingAddsABandWithTheBannerAndTheNameAndUndoKeepsThePicture)
{
    host::PrinterGeometry page;
    page.physicalWidth = 5400;
    page.physicalHeight = 7200;
    page.printableWidth = 5100;
    page.printableHeight = 6900;
    auto owned = std::make_unique<host::RecordingPrinter>("Recorder", page);
    // The host takes ownership of the printer, so this plain pointer is valid only until
    // resetPrinter at the end.
    host::RecordingPrinter* printer = owned.get();
    host::usePrinter(std::move(owned));
    creativetest::StudioStage stage("at 1000 move 100 100\nat 1050 press\nat 1100 move 200 150\nat 1300 release\n");
    FreeformActivity* f = enter(stage);
    ASSERT_TRUE(f);
    stage.runUntil(1500);
    const std::vector<uint8_t> painted = pixels(f->getBackgroundCanvas(), f->getPictureArea());
    f->click(at(f, 29043));
    stage.run(2);
    f->printPicture();
    // The click on the print entry and the direct call together give one document.
    ASSERT_EQ(printer->documents().size(), 1u);
    const host::RecordedDocument& doc = printer->documents()[0];
    EXPECT_EQ(doc.name, "Bramblewick");
    ASSERT_EQ(doc.pages.size(), 1u);
    ASSERT_EQ(doc.pages[0].blocks.size(), 2u);
    // The band: white, the banner (240 x 60) at (0, 10), "by Ann" in black
    // to its right.
    const host::RecordedBlock& band = doc.pages[0].blocks[1];
    const int32_t w = 460;
    const int32_t h = 330;
    const int32_t pitch = (w + 3) / 4 * 4;
    // The rows are stored bottom up, each padded to a multiple of four bytes, which leaves 460 as
    // it is. The top row, y 0, is therefore read at 329 * 460 = 151340 bytes after bitsOffset.
    auto bandPixel = [&](int32_t x, int32_t y) { return band.bytes[band.bitsOffset + size_t((h - 1 - y) * pitch + x)]; };
    size_t ink = 0, banner = 0, elsewhere = 0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint8_t p = bandPixel(x, y);
            // Three regions of the band: the name's area counts black pixels, the banner's 240 x
            // 60 area counts those that are not white, and the rest, including the gap from 240 to
            // 269, has to be white throughout.
            if (x >= 270 && y >= 10 && y < 70)
                ink += p == 0;
            else if (x < 240 && y >= 10 && y < 70)
                banner += p != 255;
            else
                elsewhere += p != 255;
        }
    EXPECT_GT(ink, 20u);
    EXPECT_GT(banner, 1000u);
    EXPECT_EQ(elsewhere, 0u);
    // Undo after the print gives back the picture as it was.
    f->click(at(f, 17051));
    stage.run(2);
    EXPECT_EQ(pixels(f->getBackgroundCanvas(), f->getPictureArea()), painted);
    host::resetPrinter();
}

TEST_F(Freeform, EscapeWithAStampInHandSavesAndASecondExitClickIsIgnored)
{
    EventLog log;
    creativetest::StudioStage stage("at 1000 key Escape\n");
    FreeformActivity* f = enter(stage);
    ASSERT_TRUE(f);
    // Picking up a stamp marks the picture changed, so leaving has something to save although
    // nothing was painted.
    f->pickStampSet(3);
    stage.runUntil(1200);
    EXPECT_TRUE(std::filesystem::exists(picture(15)));
    EXPECT_EQ(studioUserFile->record.paintingPictureLast, 1);
    EXPECT_EQ(currentActivity, nullptr);

    // The next visit starts with no stamp in hand; the exit's clip plays
    // once however often it is clicked, then the visit ends.
    switchActivity(2);
    stage.run(2);
    f = dynamic_cast<FreeformActivity*>(currentActivity);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->getHeldSet(), -1);
    EXPECT_FALSE(f->isModified());
    f->click(at(f, 29041));
    f->click(at(f, 29041));
    stage.runUntil(6000);
    int exits = 0;
    for (const std::string& line : log.lines("sound"))
        exits += line == "sound 29041";
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(currentActivity, nullptr);
    // The last slot is 1, so a save on this visit would have gone to file 16. Nothing was changed,
    // so none was made.
    EXPECT_FALSE(std::filesystem::exists(picture(16)));
}

TEST_F(Freeform, TheProductsChooseTheScreenCaptionsWordClipsAndBackgrounds)
{
    struct Case {
        const char* name;
        int32_t first, third;
        int16_t firstTool;
        const char* caption;
        int lowest, highest;
        int wordClip;  // set 3's clip at position 17
    };
    const Case cases[] = {
        {"the first product", 1, 0, 17100, "sun", 0, 6, 17432},
        {"the third product", 0, 1, 17110, "big sun", 7, 13, 17458},
        {"both", 1, 1, 17110, "red sun", 0, 13, 17414},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        productFlags[0] = c.first;
        productFlags[2] = c.third;
        // The flags are set before enter, since the layout, captions and backgrounds checked below
        // follow from them.
        updateProductFlags();
        // A new log for each case, so the last sound checked below cannot come from an earlier
        // product.
        EventLog log;
        creativetest::StudioStage stage;
        FreeformActivity* f = enter(stage);
        ASSERT_TRUE(f);
        // Looking the id up and reading it back shows that this layout really holds the entry.
        EXPECT_EQ(f->getLayout()->getObjectId(at(f, c.firstTool)), c.firstTool);
        EXPECT_EQ(f->captionLine(0), c.caption);
        EXPECT_EQ(f->captionLine(41).empty(), false);
        EXPECT_EQ(f->captionLine(42), "");
        // Checked against the product's range and not one number: 0 to 6, 7 to 13, or both ranges
        // together.
        EXPECT_GE(f->getCurrentBackground(), c.lowest);
        EXPECT_LE(f->getCurrentBackground(), c.highest);
        for (int32_t i = 0; i < 16; ++i)
            f->click(at(f, 17042));
        // Sixteen clicks bring set 3 to position 17, the one whose clip the table names.
        EXPECT_EQ(f->getSetPosition(3), 17);
        f->pickStampSet(3);
        const std::vector<std::string> played = log.lines("sound");
        ASSERT_FALSE(played.empty());
        EXPECT_EQ(played.back(), "sound " + std::to_string(c.wordClip));
        // The activity ends before the user file is deleted, and the pointer is cleared because
        // enter makes a new file for the next case.
        switchActivity(-1);
        delete studioUserFile;
        studioUserFile = nullptr;
    }
}

} // namespace
