#include "Creative/savefailure.h"

#include <cstdint>
#include <set>

#include "host/system/ending.h"
#include "host/system/eventlog.h"
#include "omalert.h"
#include "omapp.h"

namespace {

// The engine's alert for players' data that could not be saved, under
// the program's name: the program plays on.
constexpr uint32_t kFailureAlertFlags = 0x3000;

void alert(const std::string& path)
{
    if (!host::endingUnderway())
        alertBox(("Unable to save " + path).c_str(), kFailureAlertFlags, programAlertCaption());
}

} // namespace

void alertNotSaved(const std::string& path)
{
    static std::set<std::string> said;
    if (!host::endingUnderway() && said.insert(path).second)
        alert(path);
}

void sayNotSaved(const std::string& path)
{
    host::logEvent("save-failed", path);
    if (OMApp::getApp())
        alertNotSaved(path);
}

void sayPictureNotSaved(const std::string& path)
{
    host::logEvent("save-failed", path);
    if (OMApp::getApp())
        alert(path);
}
