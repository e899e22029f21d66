#pragma once
// Where the suite keeps a user's data when the settings name no folder:
// ~/.local/share/quillsuite under the home folder ($HOME, else the
// account's). Without a home it falls back to a private folder of the user
// under the temporary folder, never to a place other users share.
#include <string>

namespace host {

// The suite's data folder of this user (not made here).
std::string userDataFolder();

// "/tmp/quillsuite-UID", made with mode 0700 on first use; empty when it
// exists but is not a folder of this user that only the user can open.
std::string privateTempFolder();

// Where this machine's lock files of the user live: $XDG_RUNTIME_DIR when
// it names an absolute folder, else privateTempFolder(). Empty when there
// is none.
std::string runtimeFolder();
// Whether a folder is a folder of this user (not a link): a lock file is
// made only in such a one.
bool folderIsOurs(const std::string& folder);

} // namespace host
