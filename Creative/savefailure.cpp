/*
 * Logs each failed save and raises the alert, with the once-per-path memory kept for sayNotSaved
 * alone.
 */
#include "Creative/savefailure.h"

#include <set>

#include "host/system/eventlog.h"
#include "omapp.h"
#include "rdatfile.h"

void sayNotSaved(const std::string& path)
{
    static std::set<std::string> said;
    host::logEvent("save-failed", path);
    // The application is tested first, so a failure without one does not use up the path's single
    // alert.
    if (OMApp::getApp() && said.insert(path).second)
        RDatFile::alertNotSaved(path);
}

void sayPictureNotSaved(const std::string& path)
{
    host::logEvent("save-failed", path);
    RDatFile::alertNotSaved(path);
}
