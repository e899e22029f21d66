// The user's data folder and the private temporary folder it falls back to.
#include "host/system/user_folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace host {

std::string privateTempFolder()
{
    const std::string folder = "/tmp/quillsuite-" + std::to_string(::getuid());
    ::mkdir(folder.c_str(), 0700);
    // Someone else may have made it first: it must be ours and closed to others.
    struct stat st;
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 077) != 0)
        return std::string();
    return folder;
}

std::string runtimeFolder()
{
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/')
        return runtime;
    return privateTempFolder();
}

bool folderIsOurs(const std::string& folder)
{
    struct stat st;
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

std::string userDataFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/quillsuite";
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir)
        return std::string(pw->pw_dir) + "/.local/share/quillsuite";
    const std::string fallback = privateTempFolder();
    // With no safe place at all, a relative folder of the working folder.
    return fallback.empty() ? std::string("quillsuite") : fallback + "/data";
}

} // namespace host
