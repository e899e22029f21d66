#pragma once
// The creative program's resource container files: the folders in which
// plain file names are looked up, and opening and closing a container by
// its base name ("Cursors", "CMSpeech", ...) with the extension ".rsc",
// else ".dll". A file found nowhere brings up dialog 4011 until Retry finds
// it; Exit ends the program at once (exit code -1) and nothing starts at
// exit.
#include <cstdint>
#include <string>
#include <vector>

// The search path: ".\", "data\", "..\data\", "smk\" and "..\smk\", each
// followed by its "sounds\" folder, then the CD data path's "sounds\" and
// the CD data path (getCDPath), the only folder whose names are indexed.
void setupSearchPath();
// The same with another CD data path (none when empty).
void setupSearchPath(const char* cdPath);

// name + ".rsc" when it resolves to a file that opens for reading, else
// name + ".dll" when that does; empty when neither does.
std::string resourceFileName(const char* name);

// Opens and keeps the container (the platform layer counts the opens).
// While it cannot be read, dialog 4011: Retry looks again, Exit (or the
// dialog closed) ends the program with 255; during an end it asks nothing
// and the file stays closed: false.
bool openResourceFile(const char* name);
void closeResourceFile(const char* name);
// The same through the cached-file service (the file is read into memory).
bool openCachedResourceFile(const char* name);
void closeCachedResourceFile(const char* name);

// The files one owner (an activity, a panel, start-up) keeps open: opened
// in order, closed in the reverse order, and only those it opened, so that
// another owner's opens of the same names stay. Each is closed as it was
// opened: under the file name it was found under and through the same
// service, whatever the search would find at the close (a CD swapped, a
// ".rsc" made readable after its ".dll" opened). A file that could not be
// opened (an end under way) stops the opening there: the files after it
// are not asked for.
class ResourceFileSet {
public:
    ResourceFileSet() = default;
    ~ResourceFileSet() { closeAll(); }
    ResourceFileSet(const ResourceFileSet&) = delete;
    ResourceFileSet& operator=(const ResourceFileSet&) = delete;

    // False once a file could not be opened, this one or one before.
    bool open(const char* name);
    bool openCached(const char* name);
    // Closes what the set opened, the last first; the set can open again.
    void closeAll();
    int32_t count() const { return int32_t(files_.size()); }

private:
    bool add(const char* name, bool cached);

    struct File {
        std::string fileName;
        bool cached;
    };
    std::vector<File> files_;
    bool stopped_ = false;
};
