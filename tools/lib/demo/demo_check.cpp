/*
 * Compares a folder on disk with the manifest stored in it and stops at the first difference. The
 * manifest is parsed and the disk walked first; then the tree of folders and files is compared,
 * then each container's resources, then the players' files. The tree check also loads the file
 * contents that the later checks work on, so it has to come first and succeed.
 */
#include "tools/lib/demo/demo_check.h"

#include "formats/variables_file.h"
#include "tools/lib/demo/demo_output.h"
#include "tools/lib/demo/demo_readers.h"
#include "tools/lib/demo/demo_seeds.h"
#include "tools/lib/demo/demo_tree.h"
#include "tools/lib/file_bytes.h"
#include "tools/lib/manifest.h"
#include "tools/lib/sha256.h"
#include "tools/lib/variables_writer.h"

#include <filesystem>
#include <map>
#include <set>
#include <tuple>

namespace demo {

namespace {

namespace fs = std::filesystem;

// Paths relative to the root with forward slashes, the form the manifest's paths are compared in.
struct OnDisk {
    std::set<std::string> folders;
    std::set<std::string> files;
};

OnDisk walk(const fs::path& root)
{
    OnDisk disk;
    std::error_code ec;
    // The error code keeps a bad folder from throwing. The walk then ends early, and checkTree
    // reports listed paths it did not reach as missing.
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const std::string relative = fs::relative(it->path(), root).generic_string();
        if (it->is_directory())
            disk.folders.insert(relative);
        else if (relative != kManifestFile)
            disk.files.insert(relative);
    }
    return disk;
}

// The digest of a resource's first `size` bytes, or empty when it has fewer.
std::string storedDigest(const uint8_t* data, uint64_t length, uint64_t size)
{
    // Stored lengths are rounded up to the container's unit, so only the manifest's size is
    // hashed: 20 bytes may come back as 32, of which the last 12 are padding.
    return length < size ? std::string() : tools::sha256Hex(data, size_t(size));
}

class Checker {
public:
    explicit Checker(const std::string& out) : root_(out) {}

    bool run(std::string& error, CheckCounts* counts);

private:
    // Keeps the message and returns false, so a check can report and leave in one statement; run
    // hands the message to the caller.
    bool differ(const std::string& what)
    {
        error_ = what;
        return false;
    }
    bool checkTree();
    bool checkContainer(const std::string& path, const std::vector<const tools::ManifestResource*>& listed);
    bool checkUsersFolder(const std::string& folder);

    fs::path root_;
    tools::Manifest manifest_;
    OnDisk disk_;
    // Contents by manifest path, filled by checkTree and only read after that, so pointers into it
    // stay good.
    std::map<std::string, std::vector<uint8_t>> files_;
    std::string error_;
};

// Compares in both directions: what is listed must exist, and what exists must be listed.
bool Checker::checkTree()
{
    std::set<std::string> folders(manifest_.folders.begin(), manifest_.folders.end());
    for (const std::string& folder : folders)
        if (!disk_.folders.count(folder))
            return differ("missing folder " + folder);
    for (const std::string& folder : disk_.folders)
        if (!folders.count(folder))
            return differ("folder not in the manifest: " + folder);
    std::set<std::string> listed;
    for (const tools::ManifestFile& f : manifest_.files) {
        listed.insert(f.path);
        std::vector<uint8_t>& bytes = files_[f.path];
        // The set from the walk is asked first because it compares names exactly; on a file system
        // that ignores case, reading alone would accept a file whose name differs in case.
        if (!disk_.files.count(f.path) || !tools::readFileBytes((root_ / f.path).string(), bytes))
            return differ("missing file " + f.path);
        // Tested before the digest so that a cut or grown file is reported with both sizes.
        if (bytes.size() != f.size)
            return differ(f.path + " holds " + std::to_string(bytes.size()) + " bytes, the manifest says " +
                          std::to_string(f.size));
        if (tools::sha256Hex(bytes.data(), bytes.size()) != f.sha256)
            return differ(f.path + " differs from the manifest");
    }
    for (const std::string& file : disk_.files)
        if (!listed.count(file))
            return differ("file not in the manifest: " + file);
    return true;
}

// Reads each listed resource by two independent routes, the engine's reader on the bytes in memory
// and the older library on the file itself, and compares both with the manifest's digest.
bool Checker::checkContainer(const std::string& path, const std::vector<const tools::ManifestResource*>& listed)
{
    const auto file = files_.find(path);
    // The manifest lists resources apart from files, so a resource can name a container that its
    // file list lacks.
    if (file == files_.end())
        return differ("container not in the manifest's files: " + path);
    const std::vector<uint8_t>& bytes = file->second;
    const auto engine = engineResources(bytes);
    if (!engine)
        return differ(path + " is not a container the engine reads");
    // The pointers lead into engine's result, which lives to the end of this function.
    std::map<std::pair<std::string, uint16_t>, const FoundResource*> found;
    for (const FoundResource& r : *engine)
        found[{r.type, r.id}] = &r;
    const OlderLibraryContainer older((root_ / path).string());
    if (!older.isOpen())
        return differ("the older library cannot open " + path);
    for (const tools::ManifestResource* r : listed) {
        const std::string name = path + " " + r->type + " " + std::to_string(r->id);
        const auto at = found.find({r->type, r->id});
        if (at == found.end())
            return differ(name + ": the engine does not find it");
        const FoundResource& e = *at->second;
        // The subtraction comes after the offset test, so it cannot wrap, and adding offset to
        // length, which could overflow, is avoided. The data is touched only when both tests pass:
        // in a file of 1000 bytes, offset 900 allows a length of at most 100.
        if (e.offset > bytes.size() || e.length > bytes.size() - e.offset ||
            storedDigest(bytes.data() + e.offset, e.length, r->size) != r->sha256)
            return differ(name + ": the engine reads other bytes than the manifest's");
        // What is left in the map after the loop is in the container but not in the manifest. A
        // resource listed twice fails on its second turn.
        found.erase(at);
        // The older library handles only type names of three or four characters, so "RCDATA" is
        // checked through the engine alone.
        if (r->type.size() < 3 || r->type.size() > 4)
            continue;
        const auto loaded = older.load(r->type, r->id);
        if (!loaded)
            return differ(name + ": the older library does not find it");
        if (storedDigest(loaded->data(), loaded->size(), r->size) != r->sha256)
            return differ(name + ": the older library reads other bytes than the manifest's");
    }
    if (!found.empty())
        return differ(path + " " + found.begin()->first.first + " " + std::to_string(found.begin()->first.second) +
                      ": a resource not in the manifest");
    return true;
}

// Collects the record names of the users file as the known keys, then tests every currentUser
// value found in either file against them.
bool Checker::checkUsersFolder(const std::string& folder)
{
    const std::string prefix = folder + "/";
    // Finds a file directly in the folder without regard to case. The length test comes first so
    // that the substr below it always starts within the path; null means there is no such file.
    auto fileNamed = [&](std::string_view name) -> const std::vector<uint8_t>* {
        for (const auto& [path, bytes] : files_)
            if (path.size() == prefix.size() + name.size() && path.compare(0, prefix.size(), prefix) == 0 &&
                foldCase(path.substr(prefix.size())) == foldCase(name))
                return &bytes;
        return nullptr;
    };
    const auto* usersBytes = fileNamed(kUsersFile);
    const auto* globalsBytes = fileNamed(kGlobalsFile);
    std::set<std::string> keys;
    std::vector<std::pair<std::string, std::string>> current;  // (file, value)
    auto scan = [&](const std::vector<uint8_t>* bytes, int32_t slots, std::string_view name, bool collectKeys) {
        // A missing file adds nothing here; if the manifest lists it, checkTree has already
        // reported it.
        if (!bytes)
            return;
        const auto file = formats::VariablesFile::fromBytes({bytes->data(), bytes->size()}, slots, 0);
        for (int32_t i = 0; i < file.capacity(); ++i) {
            const formats::RDATA& r = file.record(i);
            if (formats::isFreeRecord(r))
                continue;
            // Only the users file supplies keys; names in the globals file are not players to
            // choose from.
            if (collectKeys)
                keys.insert(std::string(formats::recordName(r)));
            if (formats::recordName(r) == formats::kCurrentUserKey)
                current.emplace_back(prefix + std::string(name), std::string(formats::recordValue(r)));
        }
    };
    scan(usersBytes, formats::kRosterSlots, kUsersFile, true);
    scan(globalsBytes, formats::kGlobalsSlots, kGlobalsFile, false);
    // Judged after both scans, since a currentUser record may come before the key it refers to.
    for (const auto& [file, value] : current) {
        const std::string why = currentUserProblem(value, keys);
        if (!why.empty())
            return differ(file + ": " + why);
    }
    return true;
}

bool Checker::run(std::string& error, CheckCounts* counts)
{
    std::vector<uint8_t> text;
    int line = 0;
    std::string why;
    if (!tools::readFileBytes((root_ / kManifestFile).string(), text)) {
        error = "no manifest in " + root_.string();
        return false;
    }
    if (!tools::parseManifest(std::string(text.begin(), text.end()), manifest_, line, why)) {
        error = (root_ / kManifestFile).string() + ":" + std::to_string(line) + ": " + why;
        return false;
    }
    disk_ = walk(root_);
    std::map<std::string, std::vector<const tools::ManifestResource*>> containers;
    // Groups the resources so that each container is opened once. The pointers lead into
    // manifest_, which does not change after parsing.
    for (const tools::ManifestResource& r : manifest_.resources)
        containers[r.container].push_back(&r);
    bool ok = checkTree();
    for (auto it = containers.begin(); ok && it != containers.end(); ++it)
        ok = checkContainer(it->first, it->second);
    for (auto it = disk_.folders.begin(); ok && it != disk_.folders.end(); ++it) {
        const std::string& folder = *it;
        const size_t slash = folder.rfind('/');
        // Takes the last part of the path in any case, as in "c/install/users". A "users" folder
        // at the very top has no slash and is passed over.
        if (slash != std::string::npos && foldCase(folder.substr(slash + 1)) == "users")
            ok = checkUsersFolder(folder);
    }
    if (!ok) {
        error = error_;
        return false;
    }
    // Filled only on success; the counts are the manifest's, which by now match the disk.
    if (counts)
        *counts = CheckCounts{manifest_.folders.size(), manifest_.files.size(), manifest_.resources.size()};
    return true;
}

} // namespace

bool checkDemo(const std::string& out, std::string& error, CheckCounts* counts)
{
    return Checker(out).run(error, counts);
}

} // namespace demo
