#pragma once
// A fuzz target's scratch file for readers that take a file name: in a
// private folder of its own, reachable through drive C as the tests map it,
// and removed with everything in it when the target ends.
#include "host/system/paths.h"

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace fuzzsupport {

class ScratchFile {
public:
    explicit ScratchFile(const char* name)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qv-fuzz-XXXXXX").string();
        if (char* made = ::mkdtemp(pattern.data()))
            folder_ = made;
        path_ = folder_ + "/" + name;
        host::paths().mapDrive('C', "/");
    }
    ~ScratchFile()
    {
        std::error_code ec;
        if (!folder_.empty())
            std::filesystem::remove_all(folder_, ec);
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string folder_;
    std::string path_;
};

} // namespace fuzzsupport
