#pragma once
// The players' files of an install (USERS.DAT, GLOBALS.DAT; their names and
// keys in formats/players.h): how every program of the suite reads, changes
// and saves them, and how a save that failed is said.
//
// One writer at a time: a lock of the users folder that holds them, taken
// for one read, change and safe save and let go at once, never across a
// screen or a dialog, so that each change is made to the files as the last
// writer left them. The lock is the same for every process that changes
// that folder, whatever its environment or account, on this machine or
// another: byte-range locks of the lock file in the users folder itself
// (kPlayersLockName, host/system/users_folder.h) and of its roster (host/system/users_folder_lock.h
// says how), which a network folder carries to its server. It holds
// whatever happens to the lock file: made by any account, with any mode
// (one a process may not write is replaced, or read-locked where the
// folder takes no new file from it and its saves are made in place),
// removed or replaced while held or waited for. The lock file is made as
// the folder shares a new file (host/system/safe_save.h), and only for a
// change: a hold that made it and saved nothing (a failed save included)
// removes it. The lock owns the saves of the players' files: a hold saves
// them, each new file locked with it before it takes its name. Where the
// lock cannot be had (held by another program past the wait, refused by
// the file system, a file that cannot be opened) nothing is saved, and it
// is logged with the reason ("variables-file not locked: FOLDER: REASON");
// what a person must mend (a lock file this account cannot open) is said
// with the remedy too.
//
// One change, one hold (PlayersHold): a change of one or both files takes
// the lock once and reads, changes and saves them in that hold; a lock not
// had after the wait is not waited for again in it. A save counts only
// when it was made under the lock and reads back as written; a change of
// nothing is no save. A failed save is logged at once and said, the
// program's own way, once the process holds no lock any more (no alert
// holds the other programs), unless the caller takes it to say the
// change's failure its own way.
#include "formats/variables_file.h"
#include "host/system/users_folder.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// The lock itself. The process's own: a second PlayersLock on the same
// folder while one is there shares it, had or not: a lock not had makes
// the locks taken in its shadow go without at once (one wait).
class PlayersLock {
public:
    // Locks the folder that holds the file of this Windows path
    // (host/system/paths.h), waiting for another program's lock at most
    // the players' lock wait. A folder that is not there is held as one
    // with nothing to guard: a look finds nothing, and nothing is saved.
    explicit PlayersLock(std::string_view fileWinPath);
    ~PlayersLock();
    PlayersLock(const PlayersLock&) = delete;
    PlayersLock& operator=(const PlayersLock&) = delete;

    // False when another program held it for the whole wait, or the folder
    // could not be opened: nothing is written under it.
    bool held() const { return held_; }
    // Whether the file of this Windows path lies in the folder locked.
    bool covers(std::string_view fileWinPath) const;
    // Saves a file of the folder locked (a Windows path, the case variant
    // the folder's rule picks) through the safe save, its new file locked
    // with the lock before it takes its name (host/system/users_folder_lock.h);
    // not held, or not locked in time: not saved. A save made keeps a lock
    // file the lock made.
    bool save(std::string_view fileWinPath, const void* data, std::size_t size);

private:
    bool held_ = false;
    int slot_ = -1;
};

// How a players' file lies on disk.
enum class PlayersFileState {
    Read,
    // Not there (nor the folder that would hold it): nothing to read.
    Missing,
    // There but not readable: no permission, a folder or another thing that
    // is no plain file in its place, an I/O error. Nothing is made in its
    // place, and nothing may be used up on the strength of it.
    Unreadable,
};

struct PlayersFileRead {
    PlayersFileState state = PlayersFileState::Missing;
    // Why it could not be read (an errno value).
    int error = 0;
    // The file, when Read (or made by a hold's read).
    std::optional<formats::VariablesFile> file;
};

// A file of the users folder as it lies on disk now (the case variant the
// folder's rule picks, host::fileOpenedAs), its first `limit` bytes, read
// only: the one reader of the players' files and the children's records.
// A file that is there but cannot be read, or whose read stops on an
// error, is Unreadable, logged with the reason ("variables-file not read:
// PATH: REASON"); none of it counts.
struct FileRead {
    PlayersFileState state = PlayersFileState::Missing;
    int error = 0;
    std::vector<uint8_t> bytes;
};
FileRead lookAtFile(std::string_view path, uint64_t limit);
// A players' file of `slots` records as it lies on disk now (lookAtFile; a
// look needs no hold).
PlayersFileRead lookAtPlayersFile(std::string_view path, int32_t slots);
// Why a players' file could not be read, in words ("Permission denied",
// "Is a directory", "not a plain file").
std::string playersFileReason(int error);

// What a save of a players' file came to.
enum class PlayersSave {
    // Written under the lock and read back as written.
    Saved,
    // The file held it already: nothing written (under a lock that was had).
    Unchanged,
    // Not on disk: the lock was not had, the write failed, or the file does
    // not read back as written. A change lost is logged and said.
    NotSaved,
};

// How a program says a players' file it could not save (its own alert).
using SayNotSaved = void (*)(const std::string& path);

// One change of the players' files in one hold of the lock of their
// folder (any file of the folder names it).
class PlayersHold {
public:
    PlayersHold(std::string_view fileWinPath, SayNotSaved say);
    // Lets the lock go; once the process holds none, every failed save not
    // taken is said (each file once) by the way given with it.
    ~PlayersHold();
    PlayersHold(const PlayersHold&) = delete;
    PlayersHold& operator=(const PlayersHold&) = delete;

    bool held() const { return lock_->held(); }
    // Whether the hold may change the file of this path: its lock is had
    // and the file lies in the folder it locks (logged when not).
    bool mayChange(std::string_view path);

    // A players' file of `slots` records (clamped as formats/ clamps them)
    // as it lies on disk, for a change: a missing file is made (free
    // records) when the lock is had and makeMissing is set, and one that
    // cannot be made is a failed save of it. One that is there but cannot
    // be read is Unreadable (logged, nothing made). A file outside the
    // folder held is read, but neither made nor saved by this hold.
    PlayersFileRead readForChange(std::string_view path, int32_t slots, bool makeMissing = true);
    // The same, the file alone: nothing when it can be neither read nor made.
    std::optional<formats::VariablesFile> read(std::string_view path, int32_t slots);
    // Saves `file` over path when it differs from `asRead`, the image it
    // was read as (formats::VariablesFile::toBytes), through the safe save,
    // and reads it back. A change not saved is logged ("variables-file not
    // written back: PATH") and noted to say.
    PlayersSave save(std::string_view path, const formats::VariablesFile& file,
                     const std::vector<uint8_t>& asRead);
    // A file of the folder held saved whole as these bytes (PlayersLock::
    // save); not saved: logged and noted to say, as above.
    bool saveBytes(std::string_view path, const void* data, std::size_t size);
    // A failed save of path to say after the release: logged, and noted
    // once for each file.
    void notSaved(std::string_view path);
    // The failed saves noted since this hold began, each file once: no
    // longer said by the hold.
    std::vector<std::string> takeFailures();

private:
    std::optional<PlayersLock> lock_;
    SayNotSaved say_;
    std::size_t from_;
};

// A players' file as it lies on disk now, read only (a look needs no
// hold); nothing when it is missing or cannot be read.
std::optional<formats::VariablesFile> readPlayersFile(std::string_view path, int32_t slots);

// The programs' folder rule: a players' file that is not there and cannot
// be made where the install folder has it is looked for in the users
// folder of the current folder. True when the file is there (readable or
// not: one that cannot be read is said, never replaced by another folder's
// file), or, missing, its folder is there and takes a new file. Asked
// before a hold, so that a change locks one folder.
bool playersFileUsable(std::string_view path);

// How long a lock waits for another program's: the host setting
// "players-lock-wait" in milliseconds (default 5000; a malformed one is
// reported at the start and the default used). setPlayersLockWait overrides it for
// in-process tests (nothing: the setting again) and returns the wait
// before.
std::chrono::milliseconds playersLockWait();
std::chrono::milliseconds setPlayersLockWait(std::optional<std::chrono::milliseconds> wait);
// How many times this process found the lock held by another program and
// waited (tests count the waits of a change).
int playersLockWaits();

// Tests: called before each read of a file lookAtFile reads, with the
// bytes read so far; an errno value makes that read fail with it (EIO, as
// a failing disk answers). Null: none. Returns the probe before.
using PlayersReadProbe = int (*)(uint64_t readSoFar);
PlayersReadProbe setPlayersReadProbe(PlayersReadProbe probe);

} // namespace host
