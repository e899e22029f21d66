#pragma once
// Tests of files that may not be written: root may write any file, so such
// a test runs its part in a child process (a death test's) that gives up
// root's rights first, becoming the user and group "nobody". The folders it
// works in must let that user in.
#include <grp.h>
#include <sys/types.h>
#include <unistd.h>

namespace testsupport {

inline constexpr uid_t kNobodyId = 65534;

// In a child process: true once it runs without root's rights.
inline bool dropRootRights()
{
    if (::geteuid() != 0)
        return true;
    return ::setgroups(0, nullptr) == 0 && ::setgid(kNobodyId) == 0 && ::setuid(kNobodyId) == 0;
}

} // namespace testsupport
