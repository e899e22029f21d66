#pragma once
// The file search path: an ordered list of directories through which a bare
// file name becomes a full path. An indexed directory's file names are read
// once, when it is added; other directories are asked at each lookup.
#include <memory>

class OMSearchPath {
public:
    // Appends a directory ("\" is added when missing); a null or empty path
    // is ignored. With index set its file names (not sub-directories) are
    // read now and later lookups there compare against them, ignoring case.
    static void addDirectory(const char* path, bool index);
    // Forgets every directory (also the module's clean-up).
    static void clear();
    // The full path of a file name: a name with ":" or "\" (or any name while
    // no directory is set) unchanged; else the first directory, except the
    // last, that holds the name; else the last directory + name, unchecked.
    // Null for a null or empty name.
    static std::unique_ptr<char[]> resolve(const char* fileName);
    // The number of directories on the path (0 until one is added).
    static int directoryCount();
};
