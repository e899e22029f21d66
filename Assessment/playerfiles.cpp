#include "Assessment/playerfiles.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "Assessment/paths.h"
#include "rdatfile.h"

namespace {

constexpr int32_t kResultsRecords = 100;
constexpr int32_t kResetActivities = 9;
const char* const kResultsFile = "users\\GLOBALS.DAT";
const char* const kEmpty = "empty";

// A variables file that tells whether it can be written.
class PlayerFile : public RDatFile {
public:
    using RDatFile::RDatFile;
    bool writable() const { return !readOnly; }
};

struct Results {
    std::unique_ptr<PlayerFile> open;
    // The path the last begin used; empty before any recording.
    std::string used;
};

Results gResults;

std::string valueOf(RDatFile& file, const char* name)
{
    char value[formats::kVariableTextSize] = {};
    file.getVariable(name, value, 0);
    return value;
}

std::unique_ptr<PlayerFile> openResults(const std::string& path)
{
    return std::make_unique<PlayerFile>(kResultsRecords, path.c_str());
}

std::string activityKey(int32_t activity)
{
    char key[24];
    std::snprintf(key, sizeof key, "act%d", int(activity));
    return key;
}

} // namespace

void beginResults()
{
    gResults.open.reset();
    std::string path = installPath() + kResultsFile;
    gResults.open = openResults(path);
    // A read-only file would take the mark in memory and lose it at the
    // write-back: it counts as refusing it.
    if (gResults.open->writable())
        gResults.open->setVariable("preAssessment", "1", 0);
    if (!gResults.open->writable() || valueOf(*gResults.open, "preAssessment") == kEmpty) {
        gResults.open.reset();
        forgetInstallPath();
        path = kResultsFile;
        gResults.open = openResults(path);
        gResults.open->setVariable("preAssessment", "1", 0);
    }
    gResults.used = path;
    for (int32_t activity = 1; activity <= kResetActivities; ++activity)
        gResults.open->setVariable(activityKey(activity).c_str(), kEmpty, 0);
}

void recordResult(int32_t activity, int32_t level)
{
    if (!gResults.open)
        return;
    const std::string text = std::to_string(level);
    gResults.open->setVariable(activityKey(activity).c_str(), text.c_str(), 0);
}

void endResults()
{
    gResults.open.reset();
}

void finishAssessment()
{
    gResults.open.reset();
    std::unique_ptr<PlayerFile> file;
    if (!gResults.used.empty()) {
        file = openResults(gResults.used);
    } else {
        file = openResults(installPath() + kResultsFile);
        if (valueOf(*file, "act1") == kEmpty) {
            file.reset();
            forgetInstallPath();
            file = openResults(kResultsFile);
        }
    }
    file->setVariable("preAssessment", kEmpty, 0);
}

void resetPlayerFiles()
{
    gResults = Results();
}
