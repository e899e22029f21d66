// Linked into every test program: the tests keep their files in the
// system's temporary folder and name them by host path, so drive C stands
// for the whole file system in them, as the setting "drive-c=/" makes it.
#include "host/system/paths.h"

namespace {

const bool gDriveCMapped = [] {
    host::paths().mapDrive('C', "/");
    return true;
}();

} // namespace
