// The library's own resources, as the programs carry them (QMX/RESOURCES,
// built beside this test program): the title, icon and cursor, and the
// dialogs as host/ shows them, with the texts and the buttons the library
// reads their answers by.
#include "hostdialogs.h"
#include "wscreen.h"

#include "host/drawing/font.h"
#include "host/system/program_resources.h"
#include "host/ui/dialog_controls.h"
#include "omcontainer.h"

#include <map>

using namespace qmxtest;

namespace {

// A resource of the test program's own container; empty when missing.
std::vector<uint8_t> programResource(const char* type, int id)
{
    // The whole program file is read again on each call, and the offset found below counts from
    // its start.
    const std::vector<uint8_t> file = host::readProgramResources(host::runningProgramFile());
    const auto where = OMContainer::overFile({file.data(), file.size()}).findResource(id, type);
    // A missing resource gives an empty vector, which the callers notice in their own way:
    // programText returns an empty string, and the picture test stops at its size check.
    if (!where.found)
        return {};
    return std::vector<uint8_t>(file.begin() + where.offset, file.begin() + where.offset + where.length);
}

std::string programText(const char* type, int id)
{
    const std::vector<uint8_t> bytes = programResource(type, id);
    std::string text(bytes.begin(), bytes.end());
    // The text ends at the first NUL. Without one, find gives npos and substr keeps everything.
    return text.substr(0, text.find('\0'));
}

// A dialog as it is shown: its caption, its buttons by id and its texts
// in order, each control's rectangle within the dialog's client area.
struct ShownDialog {
    std::string caption;
    // Keyed by id, so two buttons with the same id would leave one entry and fail the comparison.
    std::map<int, std::string> buttons;
    std::vector<std::string> texts;
    // One entry for each control, buttons and texts alike, so an index here is not an index into
    // texts.
    std::vector<host::RECT> controls;
    host::RECT client;
    // Texts whose laid-out lines do not fit their control.
    std::vector<std::string> cut;
};

// Whether a control's text, laid out in its font as it is drawn, fits it.
bool textFits(host::HWND control)
{
    const auto* font = reinterpret_cast<const host::Font*>(host::sendMessage(control, host::WM_GETFONT, 0, 0));
    // A control without a font counts as not fitting, so it turns up in cut instead of being
    // passed over.
    if (!font)
        return false;
    const host::RECT r = host::getClientRect(control);
    const bool text = host::getClassName(control) == host::kStaticClassName;
    const std::vector<host::TextLine> lines = host::layoutText(*font, host::getWindowText(control), r.right, text, true);
    // A client rectangle starts at 0, 0, so right and bottom are the width and height. Three lines
    // in a font 13 high need a bottom of at least 39.
    return host::widestLine(*font, lines) <= r.right && int32_t(lines.size()) * font->metrics().height <= r.bottom;
}

// Must run while the dialog is open, since it asks the live windows. All it returns is copied, so
// the result can be used after the dialog has closed.
ShownDialog shownDialog(host::HWND dialog)
{
    ShownDialog shown;
    shown.caption = host::getWindowText(dialog);
    shown.client = host::getClientRect(dialog);
    // The controls' stacking order is their template order.
    for (host::HWND c = host::getTopWindow(dialog); c; c = host::getNextWindow(c)) {
        const std::string text = host::getWindowText(c);
        // Whatever is not a button lands in texts, so an unexpected control of another class also
        // fails the comparison of texts.
        if (host::getClassName(c) == host::kButtonClassName)
            shown.buttons[host::getDlgCtrlID(c)] = text;
        else
            shown.texts.push_back(text);
        if (!textFits(c))
            shown.cut.push_back(text);
        const host::RECT r = host::getWindowRect(c);
        // Window rectangles are in screen coordinates. Only the top left corner is converted and
        // the size added to it: a control from 110, 220 to 160, 240 in a client area starting at
        // 100, 200 becomes 10, 20 to 60, 40.
        const host::POINT topLeft = host::screenToClient(dialog, host::POINT{r.left, r.top});
        shown.controls.push_back(
            host::RECT{topLeft.x, topLeft.y, topLeft.x + r.right - r.left, topLeft.y + r.bottom - r.top});
    }
    return shown;
}

class ProgramResourcesTest : public DialogTest {};

TEST_F(ProgramResourcesTest, TheDialogsShowTheirTextsAndAnswerAsTheLibraryReadsThem)
{
    struct Row {
        int16_t number;
        const char* caption;
        std::map<int, std::string> buttons;
        std::vector<std::string> texts;
        // 0 in the rows without an Exit button, where it means that Continue must not return 0.
        int16_t exitAnswer;    // cYNDialog of the Exit button, as the caller reads it
    };
    // The ids of Retry and Exit are swapped between kDlgCDNotFound and kDlgCDUnreadable, so the
    // answer that means Exit is 1 in one and 2 in the other.
    const Row rows[] = {
        {kDlgCDNotFound,
         "Quillmoor",
         {{2, "&Retry"}, {1, "E&xit"}},
         {"The Dewhollow CD could not be found.  Make sure that the CD is in the CD-ROM drive, printed side up, "
          "and the CD-ROM drive is on and properly connected."},
         1},
        {kDlgNoMemory,
         "Quillmoor",
         {{1, "E&xit"}},
         {"There is not enough memory to continue playing Dewhollow.",
          "For information on increasing available memory, please see the documentation in the CD package."},
         1},
        {kDlgCDUnreadable,
         "Quillmoor",
         {{1, "&Retry"}, {2, "E&xit"}},
         {"Dewhollow cannot read from the program CD.", "The CD may be dirty or missing from the CD-ROM drive.",
          "Make sure the CD is in the CD-ROM drive, printed side up.",
          "For instructions on cleaning the CD, please see the CD label."},
         2},
        {kVersionWinG,
         "Dewhollow",
         {{1, "&Continue"}},
         {"Version 3.0", "Quillmoor", "Screen buffer: WinG bitmap"},
         0},
        {kVersionWinG + 1,
         "Dewhollow",
         {{1, "&Continue"}},
         {"Version 3.0", "Quillmoor", "Screen buffer: WinG bitmap"},
         0},
        {kVersionDib,
         "Dewhollow",
         {{1, "&Continue"}},
         {"Version 3.0", "Quillmoor", "Screen buffer: device-independent bitmap"},
         0},
        {kVersionLast,
         "Dewhollow",
         {{1, "&Continue"}},
         {"Version 3.0", "Quillmoor", "Screen buffer: device-independent bitmap"},
         0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.number);
        ShownDialog shown;
        dialogWatcher() = [&](host::HWND dialog) { shown = shownDialog(dialog); };
        cContinueDialog(row.number);
        // The watcher refers to this round's shown, so it is removed before shown goes away and
        // before the cYNDialog calls below open the dialog again.
        dialogWatcher() = nullptr;
        EXPECT_EQ(shown.caption, row.caption);
        EXPECT_EQ(shown.buttons, row.buttons);
        EXPECT_EQ(shown.texts, row.texts);
        // The message is evaluated only when the check fails, so front() is not called on an empty
        // vector.
        EXPECT_TRUE(shown.cut.empty()) << shown.cut.front();
        for (size_t i = 0; i < shown.controls.size(); ++i) {
            const host::RECT& c = shown.controls[i];
            EXPECT_TRUE(c.left >= 0 && c.top >= 0 && c.right <= shown.client.right && c.bottom <= shown.client.bottom)
                << "control " << i << " lies outside the dialog";
            // Each pair is compared once. Right and bottom edges are exclusive, so controls that
            // merely touch, such as 10 to 60 and 60 to 110, do not overlap.
            for (size_t j = 0; j < i; ++j) {
                const host::RECT& d = shown.controls[j];
                EXPECT_FALSE(c.left < d.right && d.left < c.right && c.top < d.bottom && d.top < c.bottom)
                    << "controls " << j << " and " << i << " overlap";
            }
        }
        for (const auto& [id, label] : row.buttons) {
            // The answer, as dialog number and button id, has to be set before cYNDialog opens the
            // dialog.
            answer(std::to_string(row.number) + ":" + std::to_string(id));
            const int16_t result = cYNDialog(row.number);
            // Checks both directions: Exit must return exitAnswer, and another button must not.
            // For kDlgCDUnreadable, button 2 has to give 2 and button 1 something else.
            EXPECT_EQ(result == row.exitAnswer, label == "E&xit") << label;
        }
    }
}

TEST_F(ProgramResourcesTest, TheVersionCommandShowsTheBuffersVersionDialog)
{
    struct Row {
        int16_t useWinG;
        int16_t useDib;
        int16_t before;    // gVersion before the command
        int16_t shown;
    };
    // WinG wins when both flags are set. With neither, a gVersion of kVersionLast is kept, while
    // 1999 gives way to kVersionWinG.
    const Row rows[] = {
        {1, 0, 0, kVersionWinG},
        {0, 1, 0, kVersionDib},
        {1, 1, 0, kVersionWinG},
        {0, 0, kVersionLast, kVersionLast},
        {0, 0, 1999, kVersionWinG},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.useWinG << row.useDib << " " << row.before);
        gUseWING = row.useWinG;
        gUseDib = row.useDib;
        gVersion = row.before;
        answer(std::to_string(row.shown) + ":1");
        // Empties the record so that the comparison below sees this command's dialog alone, and
        // would fail on a second one.
        forgetLogged();
        DoMenu(gWnd, kCmdVersion);
        EXPECT_EQ(gVersion, row.shown);
        EXPECT_EQ(dialogsLogged(),
                  std::vector<std::string>{std::to_string(row.shown) + " \"Dewhollow\" pressed 1 -> 1"});
    }
    // These globals outlive the test. The checks above are EXPECTs, so a failed one still reaches
    // this reset.
    gUseWING = 0;
    gUseDib = 0;
    gVersion = 0;
}

TEST_F(ProgramResourcesTest, TitleIconAndCursor)
{
    EXPECT_EQ(programText("STRING", 3999), "Dewhollow");

    struct Picture {
        const char* type;
        int id;
        // A cursor resource starts with its hot spot, two 16-bit numbers, and an icon resource has
        // nothing before the picture header.
        size_t header;      // bytes before the picture header
        uint16_t bits;
        size_t size;        // header, colours, picture and mask
    };
    // Both are 32 x 32. The cursor has 2 colours of 4 bytes and 32 * 32 / 8 = 128 bytes of
    // picture; the icon has 16 colours, 64 bytes, and 32 * 32 / 2 = 512. Each mask takes 128.
    for (const Picture& p : {Picture{"CURSOR", 1001, 4, 1, 4 + 40 + 8 + 128 + 128},
                             Picture{"ICON", 1000, 0, 4, 40 + 64 + 512 + 128}}) {
        SCOPED_TRACE(p.type);
        const std::vector<uint8_t> bytes = programResource(p.type, p.id);
        // Stops the test here when the resource is missing or short, before the header fields are
        // read. A longer one is accepted.
        ASSERT_GE(bytes.size(), p.size);
        const size_t h = p.header;
        // Size, width and height are 32-bit little-endian fields, and their low halves are enough
        // for values this small.
        EXPECT_EQ(get16(bytes, h), 40);          // header size
        EXPECT_EQ(get16(bytes, h + 4), 32);      // width
        EXPECT_EQ(get16(bytes, h + 8), 64);      // height: picture and mask
        EXPECT_EQ(get16(bytes, h + 14), p.bits);
    }
}

} // namespace
