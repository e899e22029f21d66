// The library's own resources, as the programs carry them (QMX/RESOURCES,
// built beside this test program): the title, icon and cursor, and the
// dialogs with the buttons the library reads their answers by.
#include "qmxtest.h"

#include "host/system/program_resources.h"
#include "omcontainer.h"

#include <map>
#include <sstream>

using namespace qmxtest;

namespace {

// A resource of the test program's own container; empty when missing.
std::vector<uint8_t> programResource(const char* type, int id)
{
    const std::vector<uint8_t> file = host::readProgramResources(host::runningProgramFile());
    const auto where = OMContainer::overFile({file.data(), file.size()}).findResource(id, type);
    if (!where.found)
        return {};
    return std::vector<uint8_t>(file.begin() + where.offset, file.begin() + where.offset + where.length);
}

std::string programText(const char* type, int id)
{
    const std::vector<uint8_t> bytes = programResource(type, id);
    std::string text(bytes.begin(), bytes.end());
    return text.substr(0, text.find('\0'));
}

struct DialogText {
    std::string caption;
    std::map<int, std::string> buttons;
    std::vector<std::string> texts;
};

// The text form of a dialog: CAPTION "...", BUTTON id "...", TEXT "...".
DialogText parseDialog(const std::string& source)
{
    DialogText dialog;
    std::istringstream lines(source);
    for (std::string line; std::getline(lines, line);) {
        const size_t open = line.find('"');
        const size_t close = line.rfind('"');
        const std::string quoted = open < close ? line.substr(open + 1, close - open - 1) : "";
        std::istringstream words(line);
        std::string keyword;
        words >> keyword;
        if (keyword == "CAPTION")
            dialog.caption = quoted;
        else if (keyword == "TEXT")
            dialog.texts.push_back(quoted);
        else if (keyword == "BUTTON") {
            int id = 0;
            words >> id;
            dialog.buttons[id] = quoted;
        }
    }
    return dialog;
}

class ProgramResourcesTest : public QmxTest {};

TEST_F(ProgramResourcesTest, TheDialogsAnswerAsTheLibraryReadsThem)
{
    struct Row {
        int16_t number;
        std::map<int, std::string> buttons;
        const char* firstText;
        int16_t exitAnswer;    // cYNDialog of the Exit button, as the caller reads it
    };
    const Row rows[] = {
        {kDlgCDNotFound, {{2, "&Retry"}, {1, "E&xit"}}, "The Dewhollow CD could not be found.", 1},
        {kDlgNoMemory, {{1, "E&xit"}}, "There is not enough memory to continue playing Dewhollow.", 1},
        {kDlgCDUnreadable, {{1, "&Retry"}, {2, "E&xit"}}, "Dewhollow cannot read from the program CD.", 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.number);
        const DialogText dialog = parseDialog(programText("DIALOG", row.number));
        EXPECT_EQ(dialog.caption, "Quillmoor");
        EXPECT_EQ(dialog.buttons, row.buttons);
        ASSERT_FALSE(dialog.texts.empty());
        EXPECT_EQ(dialog.texts[0].rfind(row.firstText, 0), 0u) << dialog.texts[0];
        for (const auto& [id, label] : dialog.buttons) {
            setDialogAnswers([id = id](int16_t) { return id; });
            const int16_t answer = cYNDialog(row.number);
            EXPECT_EQ(answer == row.exitAnswer, label == "E&xit") << label;
        }
    }
}

TEST_F(ProgramResourcesTest, TitleIconAndCursor)
{
    EXPECT_EQ(programText("STRING", 3999), "Dewhollow");

    struct Picture {
        const char* type;
        int id;
        size_t header;      // bytes before the picture header
        uint16_t bits;
        size_t size;        // header, colours, picture and mask
    };
    for (const Picture& p : {Picture{"CURSOR", 1001, 4, 1, 4 + 40 + 8 + 128 + 128},
                             Picture{"ICON", 1000, 0, 4, 40 + 64 + 512 + 128}}) {
        SCOPED_TRACE(p.type);
        const std::vector<uint8_t> bytes = programResource(p.type, p.id);
        ASSERT_GE(bytes.size(), p.size);
        const size_t h = p.header;
        EXPECT_EQ(get16(bytes, h), 40);          // header size
        EXPECT_EQ(get16(bytes, h + 4), 32);      // width
        EXPECT_EQ(get16(bytes, h + 8), 64);      // height: picture and mask
        EXPECT_EQ(get16(bytes, h + 14), p.bits);
    }
}

} // namespace
