// mkdemo: writes the demo install from its readable sources, checks one, or
// shows its pictures.
//
//   mkdemo SOURCES OUT [--players SEED] [--programs DIR]
//          [--speech=tone|espeak|auto] [--speech-cache DIR] [--espeak PROGRAM]
//   mkdemo --check OUT
//   mkdemo --preview DIR OUT
//
// SOURCES is the demo's sources folder (demo/ of the repository); the
// layout, lists and seeds are described in tools/lib/demo/. --programs
// names the suite's programs for demo.env (default: the build's programs/
// beside this tool's folder). --speech says what speaks the speech lines
// (default tone; auto: espeak-ng when it runs), --speech-cache where what
// it said is kept (default speech-cache beside OUT), --espeak the program
// run as espeak-ng; while espeak-ng speaks, its progress shows on one line
// ("mkdemo: speech: 0% 10% ... 100%"). Once the command that started it is
// gone (killed), it goes on making OUT but says nothing more: its terminal
// is another command's by then. An OUT that may not be replaced or
// cannot be made, listed or written is refused before anything is made. Bad sources print
// "FILE:LINE: reason" and exit with 1, leaving OUT as it was; --check exits
// with 1 naming the first difference; --preview writes each cel of OUT's
// pictures as a PNG into DIR.
#include "tools/lib/demo/demo_check.h"
#include "tools/lib/demo/demo_generate.h"
#include "tools/lib/demo/demo_preview.h"
#include "tools/lib/media_speech.h"

#include "host/system/paths.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: mkdemo SOURCES OUT [--players SEED] [--programs DIR]\n"
                         "              [--speech=tone|espeak|auto] [--speech-cache DIR] [--espeak PROGRAM]\n"
                         "       mkdemo --check OUT\n"
                         "       mkdemo --preview DIR OUT\n");
    return 2;
}

std::string defaultPrograms()
{
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : (self.parent_path().parent_path() / "programs").string();
}

// Whether the command that started this one is still there: once it has
// gone (this process handed to another parent), nothing more is printed.
class Starter {
public:
    bool here() const { return ::getppid() == parent_; }

private:
    pid_t parent_ = ::getppid();
};

// The speech's progress on one line, a mark at each tenth as the build
// shows its own.
class SpeechBar {
public:
    explicit SpeechBar(const Starter& starter) : starter_(starter) {}

    void show(size_t made, size_t total)
    {
        if (!starter_.here()) {
            open_ = false;
            return;
        }
        const int tenth = total ? int(made * 10 / total) : 10;
        if (tenth <= shown_)
            return;
        shown_ = tenth;
        std::fprintf(stderr, "%s %d%%", open_ ? "" : "mkdemo: speech:", tenth * 10);
        open_ = made < total;
        if (!open_)
            std::fputc('\n', stderr);
    }
    // Ends a line left open (espeak-ng failed).
    void close()
    {
        if (open_ && starter_.here())
            std::fputc('\n', stderr);
        open_ = false;
    }

private:
    const Starter& starter_;
    int shown_ = -1;
    bool open_ = false;
};

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Containers are opened by the older library through drive C: the
    // host's root, so that any host path can be named.
    host::paths().mapDrive('C', "/");
    std::string error;
    if (args.size() == 2 && args[0] == "--check") {
        demo::CheckCounts counts;
        if (!demo::checkDemo(args[1], error, &counts)) {
            std::fprintf(stderr, "mkdemo: %s: %s\n", args[1].c_str(), error.c_str());
            return 1;
        }
        std::printf("ok %zu folders, %zu files, %zu resources\n", counts.folders, counts.files, counts.resources);
        return 0;
    }
    if (args.size() == 3 && args[0] == "--preview") {
        size_t written = 0;
        if (!demo::previewDemo(args[2], args[1], written, error)) {
            std::fprintf(stderr, "mkdemo: %s\n", error.c_str());
            return 1;
        }
        std::printf("%zu pictures\n", written);
        return 0;
    }
    demo::GenerateOptions options;
    options.settings["speech"] = "tone";
    const Starter starter;
    options.note = [&starter](const std::string& text) {
        if (starter.here())
            std::fprintf(stderr, "mkdemo: %s\n", text.c_str());
    };
    SpeechBar bar(starter);
    options.speechProgress = [&bar](size_t made, size_t total) { bar.show(made, total); };
    std::vector<std::string> positional;
    for (size_t i = 0; i < args.size(); ++i) {
        tools::SpeechMode mode;
        if (args[i] == "--players" && i + 1 < args.size())
            options.players = args[++i];
        else if (args[i] == "--programs" && i + 1 < args.size())
            options.programs = args[++i];
        else if (args[i].rfind("--speech=", 0) == 0 && tools::speechModeOf(args[i].substr(9), mode))
            options.settings["speech"] = args[i].substr(9);
        else if (args[i] == "--speech-cache" && i + 1 < args.size())
            options.speechCache = args[++i];
        else if (args[i] == "--espeak" && i + 1 < args.size())
            options.espeakProgram = args[++i];
        else if (args[i].rfind("--", 0) == 0)
            return usage();
        else
            positional.push_back(args[i]);
    }
    if (positional.size() != 2)
        return usage();
    options.sources = positional[0];
    options.out = positional[1];
    if (options.programs.empty())
        options.programs = defaultPrograms();
    options.programs = std::filesystem::absolute(options.programs).lexically_normal().string();
    if (!demo::generateDemo(options, error)) {
        bar.close();
        if (starter.here())
            std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}
