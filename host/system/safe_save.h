#pragma once
// The one way the players' data and the settings are written (variables
// files, progress records, recordings, pictures, INI files): the whole file
// at once, all or nothing, so that a kill, a full disk or a power cut leaves
// either the old file or the new one, never a mix.
//
// The new bytes go to a temporary file in the same folder (created
// exclusively, so no link is followed), which is synced, renamed over the
// real name, and the folder synced. Where the file system keeps them, the
// file keeps the owner (given by root alone), group (where the process is a
// member of it) and mode of the file it replaces; a new file gets the
// folder's owner and group and the classes the folder lets read (0600 at
// least). Either way every class the folder lets replace its files (its
// write classes; a sticky folder's none) may write it, unless it was made
// read-only: every account that may change a shared folder's files can
// save them. Where the folder may not take a new file (EACCES, EPERM, EROFS)
// while the file itself may be written, the file is made its new length
// first and then written in place, whole, and synced; only a failure of the
// write itself can leave a partial file, and it is reported. Any other
// failure to make the temporary file (a full disk, no inode) fails the save
// and leaves the old file untouched. A file that exists
// but may not be written, or is not a plain file, is refused and kept. A link
// at the real name is kept: the file it leads to gets the new bytes.
//
// Before it writes, a save removes the temporaries of the same file that
// earlier saves left when they were killed (".NAME.XXXXXX" beside it, plain
// files last changed ten minutes ago or more, so no save under way loses
// its own).
#include <sys/stat.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace host {

// True when the file holds the new bytes whole. winPath is a Windows path
// (host/system/paths.h); in a users folder it stands for the case variant
// the folder's rule picks (host::fileOpenedAs). errno tells why it failed.
bool safeSave(std::string_view winPath, const void* data, std::size_t size);
bool safeSaveHost(const std::string& hostPath, const void* data, std::size_t size);

// What a caller adds to a save, and what it learns of it.
struct SaveSteps {
    // Run on the new file (its descriptor), whole and synced, just before
    // it takes the real name (not for a save made in place): false, errno
    // set, stops the save, and the real name keeps its old bytes.
    std::function<bool(int fd)> beforeName;
    // Run on a file a save in place makes (its descriptor, open for reading
    // and writing), just after it is made at its name and before a byte is
    // written: false, errno set, stops the save, and the file it made goes.
    std::function<bool(int fd)> madeInPlace;
    // Set when the file was refused the owner, group or mode its folder
    // gives the other accounts (why, in words); the save goes on.
    std::string notShared;
};
bool safeSaveHost(const std::string& hostPath, const void* data, std::size_t size, SaveSteps& steps);
// Whether a new file refused with this errno value tells a folder that takes
// no new file (EACCES, EPERM, EROFS), where a save writes the file in place.
bool folderRefusesNewFiles(int error);

// Gives a file just made in a folder (its descriptor; the folder's status)
// the owner, group and mode a new file of that folder gets, as above. False,
// errno set, when the mode is refused (not by a file system without modes).
// notShared, when given, is set to why a group or mode the folder's other
// accounts need was refused (else left as it is).
bool shareAsMadeIn(int fd, const struct stat& folder, std::string* notShared = nullptr);
// A new hidden file beside hostPath (".NAME.XXXXXX", made exclusively, as a
// save's temporary is), open for reading and writing, shared as a new file
// of that folder; its path in tempPath. -1, errno set, when it cannot be
// made (folderRefusesNewFiles tells a folder that takes none). Temporaries
// of that name that killed processes left are removed first. notShared:
// as shareAsMadeIn's.
int makeSharedTemp(const std::string& hostPath, std::string& tempPath, std::string* notShared = nullptr);

// The steps of a save, for tests that fail or stop the process at each one.
enum class SafeSaveStep {
    CreateTemp,    // the temporary file is made
    Mode,          // it gets the mode (the probe gets its descriptor)
    Write,         // the bytes go into it (the probe gets its descriptor)
    Sync,          // it is synced
    Rename,        // it replaces the real name
    SyncFolder,    // the folder is synced
    InPlaceOpen,   // fallback: the real file is opened
    InPlaceSize,   // fallback: it is made the new length (the probe gets its descriptor)
    InPlaceWrite,  // fallback: the bytes go into it
    InPlaceSync,   // fallback: it is synced
};
// Called before each step with the descriptor in play (-1 when none): 0 lets
// the step run, an errno value fails it with that error.
using SafeSaveProbe = int (*)(SafeSaveStep step, int fd);
// Installs a probe (null: none) and returns the one before.
SafeSaveProbe setSafeSaveProbe(SafeSaveProbe probe);

} // namespace host
