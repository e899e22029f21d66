// The writers that make the creative program's files for the demo's seeds
// and for fixtures, read back by the program: a studio user file with
// record bytes set, and a picture of the labelled pattern.
#include "tools/lib/picture_writer.h"
#include "tools/lib/studio_user_file_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Creative/picturefiles.h"
#include "Creative/studiouserfile.h"
#include "Creative/studiousers.h"
#include "omcanvs.h"
#include "tests/creative/studiostage.h"
#include "tests/ompp/testfiles.h"

namespace {

TEST(StudioWriters, AStudioUserFileWithRecordBytesSetReadsBackInTheProgram)
{
    std::vector<uint8_t> file = tools::newStudioUserFile();
    EXPECT_EQ(file.size(), 11864u);
    std::string error;
    // Each field is a record offset, a width of 16 bits if named and otherwise one byte, and a
    // value: 2026 needs the 16, while -1 fits a byte.
    for (const char* field : {"24:16=6", "26:16=3", "18:16=14", "20:16=3", "22:16=2026", "54=1", "55=1", "50=-1"})
        ASSERT_TRUE(tools::setStudioRecordField(file, field, error)) << field << ": " << error;
    // Refused in turn: no value, an offset that is no number, a byte just past the record's end, a
    // 16-bit value whose second byte would fall there (11777 + 1 = 11778), and values too large or
    // too small for their width.
    for (const char* bad : {"24", "x=1", "11778=1", "11777:16=1", "54=256", "24:16=70000", "54=-129"}) {
        EXPECT_FALSE(tools::setStudioRecordField(file, bad, error)) << bad;
        EXPECT_FALSE(error.empty());
    }
    restest::Folder folder;
    const std::string path = folder.write("user3.dat", file);
    StudioUserFile userFile(path.c_str());
    EXPECT_EQ(userFile.header.version, StudioUserFile::kVersion);
    EXPECT_EQ(userFile.getEntrySlot(userFile.getCurrentEntry()), 0);
    // The record's fields are compared only after this has filled them from the file.
    userFile.readRecord();
    const StudioUserRecord& r = userFile.record;
    EXPECT_EQ(r.birthMonth, 6);
    EXPECT_EQ(r.birthDay, 3);
    EXPECT_EQ(r.lastVisitDay, 14);
    EXPECT_EQ(r.lastVisitMonth, 3);
    EXPECT_EQ(r.lastVisitYear, 2026);
    EXPECT_EQ(r.calendarPictureCount, 1);
    EXPECT_EQ(r.calendarPictureLast, 1);
    EXPECT_EQ(r.paintingPictureCount, 0);
    EXPECT_EQ(r.calendarVisits, -1);
    EXPECT_EQ(r.rhythmVisits, -1) << "a new player's defaults";
    EXPECT_EQ(r.tuneIndex, 0);
}

TEST(StudioWriters, APatternPictureIsReadUprightByTheProgram)
{
    creativetest::StudioStage stage;
    restest::Folder folder;
    folder.write("users/user3.dat", tools::newStudioUserFile());
    folder.write("users/user3P1.dat", tools::picturePattern(485, 345, "Ann"));
    // picturePath works from this global, so it must be set first; picture 1 of user3.dat is
    // user3P1.dat beside it.
    userFilePath = folder.winPath("users/user3.dat");
    OMMemCanvas canvas(485, 345, 8);
    // Maps each colour to itself, so the pixels below can be compared with the pattern's own
    // values.
    uint8_t identity[256];
    for (int i = 0; i < 256; ++i)
        identity[i] = uint8_t(i);
    char* path = picturePath(1);
    readPicture(path, &canvas, identity);
    // Cleared before the assertions, since a failed ASSERT leaves the test at once and the global
    // would keep this folder's path.
    userFilePath.clear();
    ASSERT_NE(path[0], 0);
    uint8_t* bits = nullptr;
    int32_t pitch = 0;
    ASSERT_TRUE(canvas.lockBits(&bits, &pitch));
    EXPECT_EQ(bits[0], 250) << "the frame";
    // Row 5, column 20. An upside-down picture would have the last band's 240 here.
    EXPECT_EQ(bits[5 * pitch + 20], 10) << "the first band at the top";
    EXPECT_EQ(bits[340 * pitch + 20], 240) << "the last at the bottom";
    // A label pixel's value is its character's code, and the next character is 8 columns on: 9,
    // then 17.
    EXPECT_EQ(bits[10 * pitch + 9], 'A') << "the label";
    EXPECT_EQ(bits[10 * pitch + 17], 'n');
    EXPECT_TRUE(tools::picturePattern(0, 5, "x").empty());
}

} // namespace
