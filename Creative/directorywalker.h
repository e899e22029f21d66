#pragma once
// Lists the entries of a folder one at a time and can step down into a
// sub-folder and back up again, keeping one open search per level. Each
// level it opens or closes changes the process's current folder.
#include <cstdint>
#include <optional>
#include <string>

#include "host/system/folder_search.h"

class DirectoryWalker {
public:
    // Opens the folder as the first level.
    explicit DirectoryWalker(std::string directory);
    // Closes every level.
    ~DirectoryWalker();
    DirectoryWalker(const DirectoryWalker&) = delete;
    DirectoryWalker& operator=(const DirectoryWalker&) = delete;

    // Makes the folder current and starts a search of its entries, standing
    // on the first; the level is pushed whatever the outcome. True when the
    // search failed to start (next() on that level is false). An empty text
    // searches the current folder.
    bool open(std::string directory);
    // The current level's next entry; false at its end and when no level is open.
    bool next();

    // The current entry's name (valid until the next step; "" when none).
    const char* name() const;
    std::string nameCopy() const { return name(); }
    // The part of the name after its last "."; none without a ".".
    std::optional<std::string> extension() const;
    // The level's folder, "\" and the name; just the name when the folder
    // text is empty.
    std::string fullPath() const;
    std::string directoryCopy() const;
    // The entry's modification time in seconds since 1970; 0 when it
    // cannot be examined.
    int32_t modificationTime() const;

    // Opens the current entry (a folder) as a new level.
    void descend();
    // Closes the current level and makes its parent's folder current again.
    // With no level open it does nothing; ascending out of the first level
    // leaves the current folder as it is.
    void ascend();

    int32_t getDepth() const { return depth_; }
    // Open levels (tests).
    int32_t levelCount() const { return count_ - 1; }

private:
    struct Level {
        std::string directory;
        host::FolderEntry find;
        host::FolderSearch search;
        bool onEntry = false;
    };
    // The level stack: a ring of singly linked nodes with a tail pointer,
    // holding a sentinel without a level first; the tail is the current level.
    struct Node {
        Level* level;
        Node* next;
    };

    Level* current() const { return tail_ ? tail_->level : nullptr; }
    void push(Level* level);
    // Unlinks the tail (the sentinel too when it is the last node).
    void popTail();

    int32_t depth_ = 1;
    Node* tail_ = nullptr;
    int32_t count_ = 0;
};
