/*
 * Puts a finished demo install on disk so that an earlier one stays whole until the new one is
 * complete. writeOutput has outputReplaceable check the target, builds everything in a sibling
 * folder named after the process, and then swaps the two by renaming. The check and the write both
 * pass their path through outputFolder, so they agree on which folder is meant. demoEnvText only
 * composes text and touches no file.
 */
#include "tools/lib/demo/demo_output.h"

#include "tools/lib/file_bytes.h"
#include "tools/lib/manifest.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace demo {

namespace {

namespace fs = std::filesystem;

// Inside bash single quotes nothing is expanded and nothing can be escaped, so a quote in the text
// closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string singleQuoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

} // namespace

std::string outputFolder(const std::string& out)
{
    fs::path folder = fs::absolute(out).lexically_normal();
    // A trailing slash leaves an empty last part: "/tmp/x/../demo/" is "/tmp/demo/" here and loses
    // the slash. The root also has an empty last part but no relative path, and stays "/".
    if (folder.filename().empty() && folder.has_relative_path())
        folder = folder.parent_path();
    return folder.string();
}

bool outputReplaceable(const std::string& outPath, std::string& error)
{
    const fs::path out = outputFolder(outPath);
    std::error_code ec;
    // symlink_status does not follow links, so a link at OUT, even one to a folder or to nothing,
    // counts as existing and is refused below.
    const bool exists = fs::exists(fs::symlink_status(out, ec));
    if (exists && !fs::is_directory(fs::symlink_status(out, ec))) {
        error = out.string() + " exists and is not a folder";
        return false;
    }
    // The new install is made beside OUT and the earlier one removed: the
    // folder OUT is in (or the first of its parents there is) and OUT's own
    // content are written.
    fs::path where = out.parent_path();
    // With only /a present, /a/b/demo climbs to /a, which is where the first missing folder would
    // be made.
    while (!fs::exists(fs::symlink_status(where, ec)) && where.has_relative_path())
        where = where.parent_path();
    if (!fs::is_directory(where, ec)) {
        error = out.string() + " cannot be made: " + where.string() + " is not a folder";
        return false;
    }
    // Making, renaming or removing entries needs both write and search permission on a folder.
    // AT_EACCESS asks for the effective user, the one the later writes run as.
    for (const fs::path& written : exists ? std::vector<fs::path>{where, out} : std::vector<fs::path>{where}) {
        if (::faccessat(AT_FDCWD, written.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
            error = out.string() + (exists ? " cannot be written: " : " cannot be made: ") + std::strerror(errno);
            return false;
        }
    }
    if (!exists)
        return true;
    const bool empty = fs::is_empty(out, ec);
    if (ec) {
        error = out.string() + " cannot be listed: " + std::strerror(ec.value());
        return false;
    }
    if (empty)
        return true;
    std::ifstream manifest(out / kManifestFile);
    std::string first;
    std::getline(manifest, first);
    // Searching back from position 0 makes this a prefix test of the manifest's first line.
    if (first.rfind(tools::kManifestMark, 0) != 0) {
        error = out.string() + " is neither empty nor a demo install: not replaced";
        return false;
    }
    return true;
}

std::string demoEnvText(const std::string& programs)
{
    return "# The demo install's host settings (bash): source this file.\n"
           "demo_root=$(cd \"$(dirname \"${BASH_SOURCE[0]}\")\" && pwd)\n"
           "export QVHOST_DRIVE_C=\"$demo_root/c\"\n"
           "export QVHOST_DRIVE_E=\"$demo_root/e\"\n"
           "export QVHOST_INSTALL=\"$demo_root/c/install\"\n"
           "export QVHOST_WINDOWS=\"$demo_root/c/windows\"\n"
           "export QVHOST_REGISTRY=\"$demo_root/registry.txt\"\n"
           "export QVHOST_PROGRAMS=" + singleQuoted(programs) + "\n"
           "unset demo_root\n";
}

bool writeOutput(const Tree& tree, const std::string& manifestText, const std::string& out, std::string& error)
{
    const fs::path target = outputFolder(out);
    const fs::path parent = target.parent_path();
    // For a target "demo" and process 1234 the new folder is ".demo.mkdemo-1234-new". Both folders
    // share the target's parent, so the swap is a rename within one folder and copies nothing.
    const std::string tag = "." + target.filename().string() + ".mkdemo-" + std::to_string(getpid());
    const fs::path fresh = parent / (tag + "-new");
    const fs::path old = parent / (tag + "-old");
    std::error_code ec;
    if (!outputReplaceable(target.string(), error))
        return false;
    fs::create_directories(parent, ec);
    fs::remove_all(fresh, ec);
    // create_directory also returns false, with no error code, when the folder is still there,
    // hence the optional reason in the message.
    if (!fs::create_directory(fresh, ec)) {
        error = "cannot make " + target.string() + (ec ? ": " + ec.message() : "");
        return false;
    }
    if (!tree.write(fresh.string(), error) ||
        !tools::writeFileBytes((fresh / kManifestFile).string(),
                               std::vector<uint8_t>(manifestText.begin(), manifestText.end()))) {
        error = "cannot make " + target.string() + ": " +
                (error.empty() ? "cannot write " + (fresh / kManifestFile).string() : error);
        fs::remove_all(fresh, ec);
        return false;
    }
    const bool hadOld = fs::exists(fs::symlink_status(target, ec));
    if (hadOld) {
        // A rename cannot replace a folder that has content, so the earlier install moves aside
        // first.
        fs::rename(target, old, ec);
        if (ec) {
            error = "cannot move " + target.string() + " aside: " + ec.message();
            fs::remove_all(fresh, ec);
            return false;
        }
    }
    fs::rename(fresh, target, ec);
    if (ec) {
        error = "cannot put the demo in " + target.string() + ": " + ec.message();
        // The way back has its own error code, and the earlier install returns to its place before
        // the new folder is dropped.
        std::error_code ignored;
        if (hadOld)
            fs::rename(old, target, ignored);
        fs::remove_all(fresh, ignored);
        return false;
    }
    if (hadOld)
        fs::remove_all(old, ec);
    return true;
}

} // namespace demo
