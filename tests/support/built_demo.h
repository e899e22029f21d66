#pragma once
// The demo install the build generates (<build>/demo), copied for one test
// with a players' seed in C:\install\users: the files
// `mkdemo demo OUT --programs <build>/programs --players SEED` writes,
// without generating them again for every test (the sanitized generator
// takes seconds a run; a copy takes a fraction of one).
#include <filesystem>
#include <string>
#include <system_error>

namespace testsupport {

// Copies the build's demo install to `to` (a folder not there yet) and puts
// the seed's users folder in place of the install's. False, with the
// reason, when the build's demo or the seed is missing or a copy fails.
inline bool copyBuiltDemo(const std::string& builtDemo, const std::string& to, const std::string& seed,
                          std::string& error)
{
    namespace fs = std::filesystem;
    const fs::path from(builtDemo);
    if (!fs::is_regular_file(from / "manifest.tsv")) {
        error = "no demo install in " + builtDemo + " (build the target demo)";
        return false;
    }
    const fs::path seedUsers = from / "seeds" / seed / "users";
    if (!seed.empty() && !fs::is_directory(seedUsers)) {
        error = "no seed '" + seed + "' in " + builtDemo;
        return false;
    }
    std::error_code ec;
    fs::copy(from, to, fs::copy_options::recursive, ec);
    if (!ec && !seed.empty()) {
        const fs::path users = fs::path(to) / "c" / "install" / "users";
        fs::remove_all(users, ec);
        if (!ec)
            fs::create_directories(users, ec);
        if (!ec)
            fs::copy(seedUsers, users, fs::copy_options::recursive, ec);
    }
    if (ec) {
        error = "copying " + builtDemo + " to " + to + ": " + ec.message();
        return false;
    }
    return true;
}

} // namespace testsupport
