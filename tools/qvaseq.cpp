// qvaseq: ASEQ animation blocks.
//
//   qvaseq write OUT DESCRIPTION   writes the block that the description
//                                  (tools/lib/aseq_writer.h) says
//   qvaseq dump FILE               prints the block as the engine reads it
//   qvaseq play FILE [--sequence N] [--repeat N] [--ms T]
//                                  plays it on a headless stage and prints
//                                  its events with the world time
//   qvaseq draw FILE --image N ... OUT.png, qvaseq hit FILE --image N X Y
//                                  (qvaseq_draw.h)
#include "tools/lib/aseq_writer.h"
#include "tools/lib/file_bytes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/system/program.h"
#include "host/system/settings.h"
#include "omwinmain.h"
#include "qvaseq_draw.h"
#include "qvaseq_engine.h"

namespace {

void programEntry()
{
    if (qvaseqDrawRequest().active)
        qvaseqDrawEntry(qvaseqRequest().status);
    else
        qvaseqEntry();
}

} // namespace

// Only dump, play, draw and hit start WinMain.
void (*const OMProgramEntry)() = programEntry;

namespace {

int usage()
{
    std::fprintf(stderr, "usage: qvaseq write OUT DESCRIPTION\n"
                         "       qvaseq dump FILE\n"
                         "       qvaseq play FILE [--sequence N] [--repeat N] [--ms T]\n"
                         "       qvaseq draw FILE --image N [--direction D] [--depth 8|16|24|32] [--palette QVGB]\n"
                         "                   [--background INDEX] [--size WxH] [--at X,Y] OUT.png\n"
                         "       qvaseq hit FILE --image N [--direction D] X Y\n");
    return 2;
}

int write(const char* out, const char* descriptionFile)
{
    std::ifstream in(descriptionFile, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "qvaseq: cannot read %s\n", descriptionFile);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    tools::AseqDescription description;
    std::string error;
    std::vector<uint8_t> block;
    if (!tools::parseAseqDescription(text.str(), description, error) || !tools::writeAseq(description, block, error)) {
        std::fprintf(stderr, "qvaseq: %s: %s\n", descriptionFile, error.c_str());
        return 1;
    }
    if (!tools::writeFileBytes(out, block)) {
        std::fprintf(stderr, "qvaseq: cannot write %s\n", out);
        return 1;
    }
    return 0;
}

bool number(const char* text, int32_t& value)
{
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!*text || *end)
        return false;
    value = int32_t(v);
    return true;
}

// Dump and play run in a minimal engine program: headless, on the virtual
// clock.
int runEngine(const char* programName)
{
    std::vector<std::string> args{programName, "--host-display=headless", "--host-clock=virtual"};
    std::vector<char*> argvHost;
    for (std::string& a : args)
        argvHost.push_back(a.data());
    host::startProcess(int(argvHost.size()), argvHost.data());
    host::Instance instance;
    instance.programFile = programName;
    instance.versionStrings["ProductName"] = "qvaseq " + std::to_string(host::currentProcessId());
    instance.versionStrings["ProductVersion"] = "1.0";
    WinMain(&instance, nullptr, "", 1);
    return qvaseqRequest().status;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "write" && argc == 4)
        return write(argv[2], argv[3]);
    if ((command == "draw" || command == "hit") && argc >= 3) {
        const int parsed = qvaseqDrawParse(argc, argv);
        if (parsed != 0)
            return parsed == 2 ? usage() : parsed;
        return runEngine(argv[0]);
    }
    QvaseqRequest& request = qvaseqRequest();
    if (command == "dump" && argc == 3) {
        request.play = false;
    } else if (command == "play" && argc >= 3) {
        request.play = true;
        // Options come in pairs: a name and its number.
        for (int i = 3; i < argc; i += 2) {
            int32_t* target = std::strcmp(argv[i], "--sequence") == 0 ? &request.sequence
                              : std::strcmp(argv[i], "--repeat") == 0 ? &request.repeat
                              : std::strcmp(argv[i], "--ms") == 0     ? &request.milliseconds
                                                                      : nullptr;
            if (!target || i + 1 >= argc || !number(argv[i + 1], *target))
                return usage();
        }
    } else {
        return usage();
    }
    if (!tools::readFileBytes(argv[2], request.block)) {
        std::fprintf(stderr, "qvaseq: cannot read %s\n", argv[2]);
        return 1;
    }
    request.file = argv[2];
    return runEngine(argv[0]);
}
