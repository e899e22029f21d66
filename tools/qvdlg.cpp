// qvdlg: writes the DIALOG template of a readable dialog description
// (tools/lib/dialog_description.h).
//
//   qvdlg DESCRIPTION OUT
#include "tools/lib/dialog_description.h"
#include "tools/lib/file_bytes.h"

#include <cstdio>
#include <string>
#include <vector>

// Reads the whole description, parses it and writes the template built from the result. Each step
// runs only if the one before succeeded, so a description that fails to parse leaves OUT
// untouched. A wrong argument count exits with 2, a failed step with 1.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: qvdlg DESCRIPTION OUT\n");
        return 2;
    }
    std::vector<uint8_t> text;
    if (!tools::readFileBytes(argv[1], text)) {
        std::fprintf(stderr, "qvdlg: cannot read %s\n", argv[1]);
        return 1;
    }
    tools::DialogResource dialog;
    std::string error;
    if (!tools::parseDialogDescription(std::string(text.begin(), text.end()), dialog, error)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    if (!tools::writeFileBytes(argv[2], tools::writeDialogTemplate(dialog))) {
        std::fprintf(stderr, "qvdlg: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
