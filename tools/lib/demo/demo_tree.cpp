/*
 * Turns Windows paths into relative tree paths and collects folders and files in memory until they
 * are written to disk in one go. Adding a file first adds the folders above it, and each added
 * path passes one check that remembers its spelling under its lower-case form. A refusal returns
 * false with the reason; folders added before the refused name stay in the tree.
 */
#include "tools/lib/demo/demo_tree.h"

#include "tools/lib/file_bytes.h"

#include <filesystem>

namespace demo {

namespace {

// Judges one name between backslashes. The cast keeps bytes from 128 up from being negative where
// char is signed, so UTF-8 names pass.
bool validName(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    for (char c : name)
        if (static_cast<unsigned char>(c) < 32 || c == '/' || c == 127)
            return false;
    return true;
}

} // namespace

// Folds A to Z only; other bytes stay, so accented letters that differ in case count as different
// names.
std::string foldCase(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

bool treePathOf(std::string_view w, std::string& treePath, std::string& error)
{
    if (w.size() < 3 || w[1] != ':' || w[2] != '\\') {
        error = "'" + std::string(w) + "' is not a path on a drive (C:\\... or E:\\...)";
        return false;
    }
    const char drive = char(foldCase(w.substr(0, 1))[0]);
    if (drive != 'c' && drive != 'e') {
        error = "'" + std::string(w) + "' is not on drive C or E";
        return false;
    }
    treePath = std::string(1, drive);
    std::string_view rest = w.substr(3);
    while (!rest.empty()) {
        const size_t slash = rest.find('\\');
        const std::string_view name = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        // One trailing backslash already leaves rest empty and ends the loop. This catches a
        // second one, as in C:\a\\, while C:\a\\b has an empty name before b and is refused.
        if (name.empty() && rest.empty())
            break;  // a trailing backslash
        if (!validName(name)) {
            error = "'" + std::string(w) + "' holds an empty, '.', '..' or unprintable name";
            return false;
        }
        treePath += "/" + std::string(name);
    }
    return true;
}

bool Tree::claim(const std::string& path, bool folder, std::string& error)
{
    const std::string folded = foldCase(path);
    const auto known = byFoldedName_.find(folded);
    // The same spelling may come again, since a folder is claimed anew for each file below it.
    if (known != byFoldedName_.end() && known->second != path) {
        error = "'" + path + "' differs only in case from '" + known->second + "'";
        return false;
    }
    if (folder ? files_.count(path) != 0 : folders_.count(path) != 0) {
        error = "'" + path + "' is both a file and a folder";
        return false;
    }
    byFoldedName_[folded] = path;
    return true;
}

bool Tree::addFolder(const std::string& path, std::string& error)
{
    // Goes from the top down: c/install/media claims c, then c/install, then the whole path, where
    // slash is npos.
    for (size_t slash = path.find('/'); ; slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (!claim(folder, true, error))
            return false;
        folders_.insert(folder);
        if (slash == std::string::npos)
            return true;
    }
}

bool Tree::addFile(const std::string& path, std::vector<uint8_t> bytes, std::string& error)
{
    // Must come before claim, which accepts a known spelling and would let the second file replace
    // the first.
    if (files_.count(path)) {
        error = "'" + path + "' is written twice";
        return false;
    }
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos && !addFolder(path.substr(0, slash), error))
        return false;
    if (!claim(path, false, error))
        return false;
    files_[path] = std::move(bytes);
    return true;
}

bool Tree::write(const std::string& hostFolder, std::string& error) const
{
    std::error_code ec;
    for (const std::string& folder : folders_) {
        std::filesystem::create_directories(std::filesystem::path(hostFolder) / folder, ec);
        if (ec) {
            error = "cannot make " + hostFolder + "/" + folder + ": " + ec.message();
            return false;
        }
    }
    for (const auto& [path, bytes] : files_) {
        if (!tools::writeFileBytes(hostFolder + "/" + path, bytes)) {
            error = "cannot write " + hostFolder + "/" + path;
            return false;
        }
    }
    return true;
}

} // namespace demo
