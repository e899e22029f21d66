#pragma once
// The C run-time's low-level file functions as the programs call them
// (_open, reading and writing at an offset, _close, _stat, _unlink and the
// find-first / find-next search), by Windows path through the path
// translator. Flags, permission and status bits are the run-time's own
// values; handles are not inherited by programs this one starts.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// Open flags.
inline constexpr int32_t CRT_O_RDONLY = 0x0000;
inline constexpr int32_t CRT_O_WRONLY = 0x0001;
inline constexpr int32_t CRT_O_RDWR = 0x0002;
inline constexpr int32_t CRT_O_APPEND = 0x0008;
inline constexpr int32_t CRT_O_CREAT = 0x0100;
inline constexpr int32_t CRT_O_TRUNC = 0x0200;
inline constexpr int32_t CRT_O_EXCL = 0x0400;
inline constexpr int32_t CRT_O_TEXT = 0x4000;
// Untranslated mode: the only mode there is here.
inline constexpr int32_t CRT_O_BINARY = 0x8000;
// Permission of a created file.
inline constexpr int32_t CRT_S_IREAD = 0x0100;
inline constexpr int32_t CRT_S_IWRITE = 0x0080;
// Mode bits of a status record.
inline constexpr uint16_t CRT_S_IFDIR = 0x4000;
inline constexpr uint16_t CRT_S_IFREG = 0x8000;
inline constexpr uint16_t CRT_S_IEXEC = 0x0040;
// Attributes of a found entry.
inline constexpr uint32_t CRT_A_RDONLY = 0x01;
inline constexpr uint32_t CRT_A_SUBDIR = 0x10;
inline constexpr uint32_t CRT_A_ARCH = 0x20;

// A handle of the opened file, or -1. A folder cannot be opened, nor a file
// whose size does not fit 31 bits.
int crtOpen(std::string_view winPath, int32_t flags, int32_t permission);
// The size of an open file; -1 when it cannot be read.
int64_t crtFileSize(int handle);
// Reads count bytes at offset (fewer at the end of the file); the count
// read, -1 on failure.
int32_t crtReadAt(int handle, int64_t offset, void* buffer, int32_t count);
// Writes count bytes at offset; the count written, -1 on failure.
int32_t crtWriteAt(int handle, int64_t offset, const void* buffer, int32_t count);
bool crtClose(int handle);

// The run-time's 36-byte status record.
struct CrtStatus {
    uint32_t dev = 0;
    uint16_t ino = 0;
    uint16_t mode = 0;
    int16_t nlink = 0;
    int16_t uid = 0;
    int16_t gid = 0;
    uint32_t rdev = 0;
    int32_t size = 0;
    int32_t atime = 0;
    int32_t mtime = 0;
    int32_t ctime = 0;
};
// Fills the record for an existing entry; false (the record untouched)
// when there is none.
bool crtStat(std::string_view winPath, CrtStatus& status);
// Deletes a file; false when it cannot.
bool crtUnlink(std::string_view winPath);

// One entry of a search.
struct CrtFoundEntry {
    uint32_t attributes = 0;
    uint32_t size = 0;  // low 32 bits
    std::string name;
};
// The entries of the pattern's folder whose names match its last part
// ("*" any run of characters, "?" any one, letters in any case; "*.*" and
// a trailing ".*" also match names without a dot), without "." and "..".
// Empty when the pattern is empty, the folder cannot be read or nothing
// matches.
std::vector<CrtFoundEntry> crtFind(std::string_view winPattern);
// The wildcard rule of crtFind on one name.
bool crtNameMatches(std::string_view pattern, std::string_view name);

} // namespace host
