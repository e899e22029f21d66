/*
 * Walks a folder tree one level at a time, each level holding its own search, so a parent's search
 * resumes where it stood after ascend. The levels form a stack kept as a circular list whose tail
 * is the current level. Entering or leaving a level also changes the process's current folder.
 */
#include "Creative/directorywalker.h"

#include <utility>

DirectoryWalker::DirectoryWalker(std::string directory)
{
    // The bottom node holds no level, so after the last ascend there is no current level and name
    // gives an empty string.
    push(nullptr);
    open(std::move(directory));
}

DirectoryWalker::~DirectoryWalker()
{
    while (tail_) {
        delete current();
        popTail();
    }
}

void DirectoryWalker::push(Level* level)
{
    Node* node = new Node{level, nullptr};
    // The tail's next is the bottom node, which closes the ring.
    if (!tail_) {
        node->next = node;
    } else {
        node->next = tail_->next;
        tail_->next = node;
    }
    tail_ = node;
    ++count_;
}

void DirectoryWalker::popTail()
{
    Node* node = tail_;
    if (!node)
        return;
    if (node->next == node) {
        tail_ = nullptr;
    } else {
        // Links run one way, so the node before the tail is found by going round the ring.
        Node* before = node->next;
        while (before->next != node)
            before = before->next;
        before->next = node->next;
        tail_ = before;
    }
    delete node;
    --count_;
}

bool DirectoryWalker::open(std::string directory)
{
    Level* level = new Level;
    level->directory = std::move(directory);
    const std::string folder = level->directory.empty() ? "." : level->directory;
    // The search starts before the folder becomes current, so that a
    // relative folder is found where the caller stands.
    level->onEntry = level->search.first(folder, level->find);
    host::setCurrentFolder(folder);
    push(level);
    // True means the folder had no first entry, not that it was opened.
    return !level->onEntry;
}

bool DirectoryWalker::next()
{
    Level* level = current();
    if (!level || !level->onEntry)
        return false;
    level->onEntry = level->search.next(level->find);
    if (!level->onEntry)
        level->find.name.clear();
    return level->onEntry;
}

const char* DirectoryWalker::name() const
{
    const Level* level = current();
    return level ? level->find.name.c_str() : "";
}

std::optional<std::string> DirectoryWalker::extension() const
{
    const std::string entry = name();
    // The last dot counts: "a.tar.gz" gives "gz", "a." an empty string, and "a" no value.
    const size_t dot = entry.rfind('.');
    if (dot == std::string::npos)
        return std::nullopt;
    return entry.substr(dot + 1);
}

std::string DirectoryWalker::fullPath() const
{
    const Level* level = current();
    if (!level || level->directory.empty())
        return name();
    return level->directory + "\\" + name();
}

std::string DirectoryWalker::directoryCopy() const
{
    const Level* level = current();
    return level ? level->directory : std::string();
}

int32_t DirectoryWalker::modificationTime() const
{
    const int64_t time = host::fileModificationTime(fullPath());
    return time < 0 ? 0 : int32_t(time);
}

void DirectoryWalker::descend()
{
    ++depth_;
    // The path is built from the parent's entry before open pushes the new level.
    open(fullPath());
}

void DirectoryWalker::ascend()
{
    Level* level = current();
    if (!level)
        return;
    --depth_;
    delete level;
    popTail();
    if (const Level* parent = current())
        host::setCurrentFolder(parent->directory.empty() ? "." : parent->directory);
}
