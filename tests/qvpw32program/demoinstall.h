#pragma once
// A demo install of the preschool program made from the repository's
// sources with a players' seed, run headless on the virtual clock, and the
// event log's lines.
#include "tests/host/temp_folder.h"
#include "tests/support/built_demo.h"
#include "tests/support/child_status.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace qvpw32demo {

struct Line {
    long time;
    std::string what;
};

// A change to the demo's sources before an install is made from them: in
// file (relative to demo/), the first from becomes to.
struct DemoEdit {
    std::string file;
    std::string from;
    std::string to;
};

// A demo install made from the repository's sources with a players' seed,
// or from a copy of them with some edits.
class DemoInstall {
public:
    explicit DemoInstall(const std::string& seed, const std::vector<DemoEdit>& edits = {}) : out_(temp_ / "out")
    {
        // Unedited sources: the install the build generated, with the seed.
        if (edits.empty()) {
            std::string error;
            EXPECT_TRUE(testsupport::copyBuiltDemo(std::string(QV_BINARY_DIR) + "/demo", out_, seed, error)) << error;
            return;
        }
        const std::filesystem::path copy = temp_ / "demo";
        std::filesystem::copy(std::string(QV_SOURCE_DIR) + "/demo", copy, std::filesystem::copy_options::recursive);
        for (const DemoEdit& edit : edits) {
            std::ifstream in(copy / edit.file);
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            const size_t at = text.find(edit.from);
            EXPECT_NE(at, std::string::npos) << edit.file << ": " << edit.from;
            if (at != std::string::npos)
                text.replace(at, edit.from.size(), edit.to);
            in.close();
            std::ofstream(copy / edit.file, std::ios::trunc) << text;
        }
        const testsupport::CommandOutput made =
            testsupport::commandOutput(std::string("'") + QV_BINARY_DIR + "/tools/mkdemo' '" + copy.string() + "' '" +
                                       out_ + "' --programs '" + QV_BINARY_DIR + "/programs' --players " + seed + " 2>&1");
        EXPECT_EQ(made.exitCode, 0) << made.out;
    }

    // Runs the program headless with this timeline (and further host
    // settings as VAR=VALUE words), expecting that exit code; the event
    // log's lines.
    std::vector<Line> run(const std::string& timeline, const std::string& settings = "", int exitCode = 0)
    {
        const std::string file = temp_ / "timeline.txt";
        std::ofstream(file) << timeline;
        const std::string log = temp_ / "events.log";
        std::filesystem::remove(log);
        // demo.env is a bash script.
        const std::string script = temp_ / "run.sh";
        std::ofstream(script) << "cd '" << out_ << "/c/install' && . '" << out_ << "/demo.env' && "
                              << settings
                              // The instance lock in a folder of the run's own: other runs of
                              // the program on the machine hold theirs elsewhere.
                              << " XDG_RUNTIME_DIR='" << temp_.path() << "' QVHOST_DISPLAY=headless QVHOST_CLOCK=virtual QVHOST_STARTS=log QVHOST_TIMELINE='"
                              << file << "' QVHOST_EVENT_LOG='" << log << "' exec '" << QV_BINARY_DIR
                              << "/programs/QVPW32'\n";
        const testsupport::CommandOutput ran = testsupport::commandOutput("bash '" + script + "' 2>&1");
        EXPECT_EQ(ran.exitCode, exitCode) << ran.out;
        std::vector<Line> lines;
        std::ifstream in(log);
        for (std::string text; std::getline(in, text);) {
            std::istringstream words(text);
            Line line{};
            words >> line.time;
            std::getline(words >> std::ws, line.what);
            lines.push_back(line);
        }
        return lines;
    }

    std::string users() const { return out_ + "/c/install/users/"; }
    std::string folder() const { return temp_.path(); }

private:
    hosttest::TempFolder temp_;
    std::string out_;
};

// The time of the first line that is exactly what; -1 when none.
inline long timeOf(const std::vector<Line>& lines, const std::string& what)
{
    for (const Line& line : lines)
        if (line.what == what)
            return line.time;
    return -1;
}

// The time of the first line at or after from that is exactly what; -1
// when none.
inline long timeOf(const std::vector<Line>& lines, const std::string& what, long from)
{
    for (const Line& line : lines)
        if (line.time >= from && line.what == what)
            return line.time;
    return -1;
}

// The lines that start with prefix, in order.
inline std::vector<std::string> linesStarting(const std::vector<Line>& lines, const std::string& prefix)
{
    std::vector<std::string> out;
    for (const Line& line : lines)
        if (line.what.rfind(prefix, 0) == 0)
            out.push_back(line.what);
    return out;
}

// The numbers of the lines "<kind> N..." between two times (from
// inclusive), in order.
inline std::vector<int> numbers(const std::vector<Line>& lines, const std::string& kind, long from, long to)
{
    std::vector<int> out;
    const std::string prefix = kind + " ";
    for (const Line& line : lines) {
        if (line.time < from || line.time >= to || line.what.rfind(prefix, 0) != 0)
            continue;
        try {
            out.push_back(std::stoi(line.what.substr(prefix.size())));
        } catch (...) {
        }
    }
    return out;
}

// The times of the input steps that hold step, in order.
inline std::vector<long> inputs(const std::vector<Line>& lines, const std::string& step)
{
    std::vector<long> out;
    for (const Line& line : lines)
        if (line.what.rfind("input ", 0) == 0 && line.what.find(step) != std::string::npos)
            out.push_back(line.time);
    return out;
}

// The numbers from from to to, in order.
inline std::vector<int> only(const std::vector<int>& all, int from, int to)
{
    std::vector<int> out;
    for (int n : all)
        if (n >= from && n <= to)
            out.push_back(n);
    return out;
}

inline std::string walk(const std::string& name)
{
    std::ifstream in(std::string(QV_SOURCE_DIR) + "/demo/timelines/QVPW32/" + name + ".txt");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace qvpw32demo
