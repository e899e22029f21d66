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

std::string joinHost(const std::string& root, const std::vector<std::string>& parts)
{
    std::string out = root;
    for (const std::string& part : parts) {
        if (out.empty() || out.back() != '/')
            out += '/';
        out += part;
    }
    return out;
}

// The on-disk name of the entry of folder that name stands for: the exact
// name when it exists, else the first case-insensitive match in sorted
// order, else the name as written (a new entry keeps the caller's case).
std::string matchEntry(const std::string& folder, std::string_view name)
{
    std::string exact = folder;
    if (exact.empty() || exact.back() != '/')
        exact += '/';
    exact += name;
    struct stat st;
    if (::lstat(exact.c_str(), &st) == 0)
        return std::string(name);

    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return std::string(name);
    std::optional<std::string> best;
    while (dirent* entry = ::readdir(dir)) {
        std::string_view candidate(entry->d_name);
        if (candidate == "." || candidate == "..")
            continue;
        if (equalsNoCase(candidate, name) && (!best || candidate < *best))
            best = std::string(candidate);
    }
    ::closedir(dir);
    return best ? *best : std::string(name);
}

// Drops a trailing "/" (except for the root itself).
std::string withoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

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
    if (winPath.find('\0') != std::string_view::npos)
        return std::nullopt;
    std::vector<std::string> parts;
    for (std::string_view part : splitComponents(winPath)) {
        if (part == ".")
            continue;
        if (part == "..") {
            if (parts.empty())
                return std::nullopt;
            parts.pop_back();
            continue;
        }
        parts.push_back(matchEntry(joinHost(hostFolder, parts), part));
    }
    std::string path = joinHost(hostFolder, parts);
    if (!staysInside(path, hostFolder))
        return std::nullopt;
    return path;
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

    std::optional<std::string> root = driveFolder(drive);
    if (!root)
        return std::nullopt;
    return matchUnder(*root, rest);
}

std::optional<std::string> PathTranslator::toWindows(std::string_view hostPath) const
{
    if (hostPath.empty() || hostPath.find('\0') != std::string_view::npos)
        return std::nullopt;
    std::filesystem::path p{std::string(hostPath)};
    if (p.is_relative())
        p = std::filesystem::path(hostWorkingFolder()) / p;
    const std::string path = withoutTrailingSlash(p.lexically_normal().string());

    struct Match {
        char letter;
        std::size_t rootLength;
        std::string rest;
    };
    auto closest = [this](const std::string& target, bool canonical) {
        std::optional<Match> best;
        for (const auto& [letter, folder] : drives_) {
            std::string root = folder;
            if (canonical) {
                std::error_code ec;
                std::filesystem::path real = std::filesystem::canonical(folder, ec);
                if (ec)
                    continue;
                root = withoutTrailingSlash(real.string());
            }
            std::optional<std::string> rest = below(target, root);
            if (rest && (!best || root.size() > best->rootLength))
                best = Match{letter, root.size(), *rest};
        }
        return best;
    };

    // The path as written and, for links between the two spellings, both
    // resolved; the deeper drive folder wins.
    auto found = closest(path, false);
    std::error_code ec;
    std::filesystem::path real = std::filesystem::weakly_canonical(path, ec);
    if (!ec) {
        auto resolved = closest(withoutTrailingSlash(real.string()), true);
        if (resolved && (!found || resolved->rootLength > found->rootLength))
            found = resolved;
    }
    if (!found)
        return std::nullopt;

    std::string out;
    out += found->letter;
    out += ":\\";
    for (char c : found->rest)
        out += c == '/' ? '\\' : c;
    return out;
}

std::string PathTranslator::currentFolder() const
{
    if (std::optional<std::string> here = toWindows(hostWorkingFolder()))
        return *here;
    // A process outside every mapped drive stands at the root of the first.
    std::string root = "C:\\";
    if (!drives_.empty() && drives_.find('C') == drives_.end())
        root[0] = drives_.begin()->first;
    return root;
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
