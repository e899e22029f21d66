#include "host/system/paths.h"

#include "host/system/kept_state.h"
#include "host/system/user_folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace host {

namespace {

bool isSeparator(char c)
{
    return c == '\\' || c == '/';
}

char foldAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::vector<std::string_view> splitComponents(std::string_view path)
{
    std::vector<std::string_view> parts;
    std::size_t i = 0;
    while (i < path.size()) {
        while (i < path.size() && isSeparator(path[i]))
            ++i;
        std::size_t end = i;
        while (end < path.size() && !isSeparator(path[end]))
            ++end;
        if (end > i)
            parts.push_back(path.substr(i, end - i));
        i = end;
    }
    return parts;
}

// What a component of a translated path is on disk, as far as it matters
// for where the path leads.
enum class Found {
    Plain,    // there, and not a link
    Missing,  // not there, and so nothing below it
    Unknown,  // a link, or it could not be looked at
};

struct Entry {
    std::string name;
    Found found;
};

Found foundBy(const struct stat& st)
{
    return S_ISLNK(st.st_mode) ? Found::Unknown : Found::Plain;
}

Found notThere(int error)
{
    return error == ENOENT || error == ENOTDIR ? Found::Missing : Found::Unknown;
}

std::string joinHost(const std::string& root, const std::vector<Entry>& parts)
{
    std::string out = root;
    for (const Entry& part : parts) {
        if (out.empty() || out.back() != '/')
            out += '/';
        out += part.name;
    }
    return out;
}

// The on-disk name of the entry of folder that name stands for: the exact
// name when it exists, else the first case-insensitive match in sorted
// order, else the name as written (a new entry keeps the caller's case).
// In a folder known to be missing nothing is looked at.
Entry matchEntry(const std::string& folder, std::string_view name, bool folderMissing)
{
    if (folderMissing)
        return {std::string(name), Found::Missing};
    std::string exact = folder;
    if (exact.empty() || exact.back() != '/')
        exact += '/';
    exact += name;
    struct stat st;
    if (::lstat(exact.c_str(), &st) == 0)
        return {std::string(name), foundBy(st)};
    const int error = errno;

    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return {std::string(name), notThere(error)};
    std::optional<std::string> best;
    while (dirent* entry = ::readdir(dir)) {
        std::string_view candidate(entry->d_name);
        if (candidate == "." || candidate == "..")
            continue;
        if (equalsNoCase(candidate, name) && (!best || candidate < *best))
            best = std::string(candidate);
    }
    ::closedir(dir);
    if (!best)
        return {std::string(name), notThere(error)};
    exact.resize(exact.size() - name.size());
    exact += *best;
    return {*best, ::lstat(exact.c_str(), &st) == 0 ? foundBy(st) : Found::Unknown};
}

// Drops a trailing "/" (except for the root itself).
std::string withoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// A folder with every link followed, as the drives' folders are compared;
// nullopt when it does not resolve.
std::optional<std::string> realFolder(const std::string& folder)
{
    std::error_code ec;
    const std::filesystem::path real = std::filesystem::canonical(folder, ec);
    if (ec)
        return std::nullopt;
    return withoutTrailingSlash(real.string());
}

// The process's folder: absolute and without links, as the system keeps it.
std::string hostWorkingFolder()
{
    std::error_code ec;
    std::filesystem::path cwd = std::filesystem::current_path(ec);
    return ec ? std::string("/") : cwd.string();
}

// The part of path below root ("" for root itself); nullopt when root does
// not hold it. Both are absolute, normalised and without trailing "/".
std::optional<std::string> below(const std::string& path, const std::string& root)
{
    if (root == "/")
        return path.substr(1);
    if (path == root)
        return std::string();
    if (path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/')
        return path.substr(root.size() + 1);
    return std::nullopt;
}

// Where a path leads with every link in it followed, a link at its end
// that points at nothing (yet) included; nullopt when it cannot be worked out.
std::optional<std::string> resolvedLocation(const std::string& path)
{
    constexpr int kMaxLinks = 40;
    std::filesystem::path at(path);
    for (int hop = 0; hop <= kMaxLinks; ++hop) {
        std::error_code ec;
        const std::filesystem::path asked = at;
        at = std::filesystem::weakly_canonical(asked, ec);
        if (ec) {
            // Below a folder this process may not search nothing can be
            // reached, a link no more than a file: the path stands as
            // written below the part that resolves, and opening it says
            // why it cannot be had.
            if (ec != std::errc::permission_denied || !asked.has_filename() || asked.parent_path() == asked)
                return std::nullopt;
            const std::optional<std::string> parent = resolvedLocation(asked.parent_path().string());
            if (!parent)
                return std::nullopt;
            return withoutTrailingSlash(*parent + "/" + asked.filename().string());
        }
        struct stat st;
        if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return withoutTrailingSlash(at.string());
        const std::filesystem::path target = std::filesystem::read_symlink(at, ec);
        if (ec)
            return std::nullopt;
        at = target.is_absolute() ? target : at.parent_path() / target;
    }
    return std::nullopt;
}

// A path inside a drive's folder must stay there once links are followed:
// a link to elsewhere is refused like a missing file.
bool staysInside(const std::string& path, const std::string& root)
{
    const std::optional<std::string> realRoot = resolvedLocation(root);
    const std::optional<std::string> realPath = resolvedLocation(path);
    return realRoot && realPath && below(*realPath, *realRoot).has_value();
}

// Paths this long take the full check, which knows the system's limits.
constexpr std::size_t kLongPath = 1024;

// A relative Windows path under a host folder, each component matched on
// disk. Where every component is a plain entry or missing and the folder
// resolves (realRoot: the folder with its links followed, asked only then),
// the path leads where it is written, inside the folder; otherwise where it
// leads is worked out in full (staysInside).
template <typename RealRoot>
std::optional<std::string> matchInside(const std::string& hostFolder, std::string_view winPath, RealRoot realRoot)
{
    if (winPath.find('\0') != std::string_view::npos)
        return std::nullopt;
    std::vector<Entry> parts;
    for (std::string_view part : splitComponents(winPath)) {
        if (part == ".")
            continue;
        if (part == "..") {
            if (parts.empty())
                return std::nullopt;
            parts.pop_back();
            continue;
        }
        const bool folderMissing = !parts.empty() && parts.back().found == Found::Missing;
        parts.push_back(matchEntry(joinHost(hostFolder, parts), part, folderMissing));
    }
    std::string path = joinHost(hostFolder, parts);
    const bool noLinks =
        std::all_of(parts.begin(), parts.end(), [](const Entry& part) { return part.found != Found::Unknown; });
    if (noLinks && path.size() < kLongPath) {
        const std::optional<std::string> real = realRoot();
        if (real && joinHost(*real, parts).size() < kLongPath)
            return path;
    }
    if (!staysInside(path, hostFolder))
        return std::nullopt;
    return path;
}

// The mapped drive whose folder holds a host path most closely.
struct DriveMatch {
    char letter;
    std::size_t rootLength;
    std::string rest;
};

std::optional<std::string> asWritten(char, const std::string& folder)
{
    return folder;
}

std::optional<std::string> withLinksFollowed(char, const std::string& folder)
{
    return realFolder(folder);
}

// Each drive's folder as root gives it (nullopt: left out) against path.
template <typename Root>
std::optional<DriveMatch> closestDrive(const std::map<char, std::string>& drives, const std::string& path, Root root)
{
    std::optional<DriveMatch> best;
    for (const auto& [letter, folder] : drives) {
        const std::optional<std::string> at = root(letter, folder);
        if (!at)
            continue;
        std::optional<std::string> rest = below(path, *at);
        if (rest && (!best || at->size() > best->rootLength))
            best = DriveMatch{letter, at->size(), std::move(*rest)};
    }
    return best;
}

// "X:\rest" with backslashes.
std::string windowsForm(const DriveMatch& match)
{
    std::string out;
    out += match.letter;
    out += ":\\";
    for (char c : match.rest)
        out += c == '/' ? '\\' : c;
    return out;
}

} // namespace

bool equalsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (foldAscii(a[i]) != foldAscii(b[i]))
            return false;
    }
    return true;
}

std::optional<std::string> matchUnder(const std::string& hostFolder, std::string_view winPath)
{
    return matchInside(hostFolder, winPath, [&] { return realFolder(hostFolder); });
}

PathTranslator::PathTranslator()
{
    drives_['C'] = userDataFolder();
}

void PathTranslator::mapDrive(char letter, std::string folder)
{
    if (!isAsciiLetter(letter))
        return;
    if (folder.empty()) {
        drives_.erase(foldAscii(letter));
        return;
    }
    std::filesystem::path p(folder);
    if (p.is_relative())
        p = std::filesystem::path(hostWorkingFolder()) / p;
    drives_[foldAscii(letter)] = withoutTrailingSlash(p.lexically_normal().string());
}

std::optional<std::string> PathTranslator::driveFolder(char letter) const
{
    auto it = drives_.find(foldAscii(letter));
    if (it == drives_.end())
        return std::nullopt;
    return it->second;
}

std::optional<std::string> PathTranslator::toHost(std::string_view winPath) const
{
    PathLookup lookup(*this);
    return lookup.toHost(winPath);
}

std::optional<std::string> PathTranslator::toWindows(std::string_view hostPath) const
{
    if (hostPath.empty() || hostPath.find('\0') != std::string_view::npos)
        return std::nullopt;
    std::filesystem::path p{std::string(hostPath)};
    if (p.is_relative())
        p = std::filesystem::path(hostWorkingFolder()) / p;
    const std::string path = withoutTrailingSlash(p.lexically_normal().string());

    // The path as written and, for links between the two spellings, both
    // resolved; the deeper drive folder wins.
    std::optional<DriveMatch> found = closestDrive(drives_, path, asWritten);
    std::error_code ec;
    std::filesystem::path real = std::filesystem::weakly_canonical(path, ec);
    if (!ec) {
        std::optional<DriveMatch> resolved = closestDrive(drives_, withoutTrailingSlash(real.string()), withLinksFollowed);
        if (resolved && (!found || resolved->rootLength > found->rootLength))
            found = resolved;
    }
    if (!found)
        return std::nullopt;
    return windowsForm(*found);
}

std::string PathTranslator::currentFolder() const
{
    PathLookup lookup(*this);
    return lookup.currentFolder();
}

PathLookup::PathLookup(const PathTranslator& translator) : translator_(translator) {}

const std::optional<std::string>& PathLookup::realRoot(char letter, const std::string& folder)
{
    auto it = realRoots_.find(letter);
    if (it == realRoots_.end())
        it = realRoots_.emplace(letter, realFolder(folder)).first;
    return it->second;
}

std::string PathLookup::currentFolder()
{
    if (current_)
        return *current_;
    const std::map<char, std::string>& drives = translator_.drives_;
    // As toWindows finds it; the system's folder has no link to resolve.
    const std::string here = hostWorkingFolder();
    std::optional<DriveMatch> found = closestDrive(drives, here, asWritten);
    std::optional<DriveMatch> resolved =
        closestDrive(drives, here, [this](char letter, const std::string& folder) { return realRoot(letter, folder); });
    if (resolved && (!found || resolved->rootLength > found->rootLength))
        found = resolved;
    if (found) {
        current_ = windowsForm(*found);
    } else {
        // A process outside every mapped drive stands at the root of the first.
        current_ = "C:\\";
        if (!drives.empty() && drives.find('C') == drives.end())
            (*current_)[0] = drives.begin()->first;
    }
    return *current_;
}

std::optional<std::string> PathLookup::toHost(std::string_view winPath)
{
    if (winPath.empty() || winPath.find('\0') != std::string_view::npos)
        return std::nullopt;

    char drive = 0;
    std::string rest;
    if (winPath.size() >= 2 && winPath[1] == ':' && isAsciiLetter(winPath[0])) {
        drive = foldAscii(winPath[0]);
        std::string_view tail = winPath.substr(2);
        if (!tail.empty() && isSeparator(tail[0])) {
            rest = std::string(tail);
        } else {
            // "X:name": relative to the current folder when it is on that
            // drive, else to the drive's root.
            const std::string current = currentFolder();
            if (foldAscii(current[0]) == drive)
                rest = current.substr(2) + "\\" + std::string(tail);
            else
                rest = std::string(tail);
        }
    } else {
        const std::string current = currentFolder();
        drive = foldAscii(current[0]);
        if (isSeparator(winPath[0]))
            rest = std::string(winPath);
        else
            rest = current.substr(2) + "\\" + std::string(winPath);
    }

    const std::optional<std::string> root = translator_.driveFolder(drive);
    if (!root)
        return std::nullopt;
    return matchInside(*root, rest, [&] { return realRoot(drive, *root); });
}

PathTranslator& paths()
{
    static const KeptState<PathTranslator> translator;
    return *translator;
}

std::FILE* openFile(std::string_view winPath, const char* mode)
{
    std::optional<std::string> host = paths().toHost(winPath);
    if (!host || !mode) {
        errno = ENOENT;
        return nullptr;
    }
    // Files are not inherited by programs this one starts.
    std::string hostMode(mode);
    if (hostMode.find('e') == std::string::npos)
        hostMode += 'e';
    return std::fopen(host->c_str(), hostMode.c_str());
}

bool fileExists(std::string_view winPath)
{
    std::optional<std::string> host = paths().toHost(winPath);
    struct stat st;
    return host && ::stat(host->c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool fileTakesWrites(std::string_view winPath)
{
    std::optional<std::string> host = paths().toHost(winPath);
    if (!host)
        return false;
    const int fd = ::open(host->c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool isDirectory(std::string_view winPath)
{
    std::optional<std::string> host = paths().toHost(winPath);
    struct stat st;
    return host && ::stat(host->c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool removeFile(std::string_view winPath)
{
    std::optional<std::string> host = paths().toHost(winPath);
    return host && ::unlink(host->c_str()) == 0;
}

bool makeDirectory(std::string_view winPath)
{
    std::optional<std::string> host = paths().toHost(winPath);
    return host && ::mkdir(host->c_str(), 0777) == 0;
}

std::optional<std::vector<std::string>> readDirectory(std::string_view winPath, int* error)
{
    const auto failed = [error](int why) -> std::optional<std::vector<std::string>> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    std::optional<std::string> host = paths().toHost(winPath);
    if (!host)
        return failed(ENOENT);
    DIR* dir = ::opendir(host->c_str());
    if (!dir)
        return failed(errno);
    std::vector<std::string> names;
    errno = 0;
    while (dirent* entry = ::readdir(dir)) {
        std::string_view name(entry->d_name);
        if (name != "." && name != "..")
            names.emplace_back(name);
        errno = 0;
    }
    const int stopped = errno;
    ::closedir(dir);
    if (stopped)
        return failed(stopped);
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> listDirectory(std::string_view winPath)
{
    return readDirectory(winPath).value_or(std::vector<std::string>());
}

} // namespace host
