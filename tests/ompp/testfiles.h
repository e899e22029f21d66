#pragma once
// Files for the engine's file, stream and container tests: a fresh folder
// per test whose files come back as Windows paths, patterned bytes to fill
// them, and a stream drained block by block.
#include "omistream.h"
#include "host/system/paths.h"
#include "tests/host/le_bytes.h"
#include "tests/host/temp_folder.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace restest {

using lebytes::get32;
using lebytes::put16;
using lebytes::put32;

// Bytes that differ from their neighbours and repeat only after 251 * 256.
inline std::vector<uint8_t> pattern(size_t size) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(i * 7 + i / 251);
    return bytes;
}

// Every block the stream delivers, as sizes (the last one 0), and the bytes
// joined.
inline std::vector<int32_t> drain(OMIStream& stream, std::vector<uint8_t>* bytes = nullptr) {
    std::vector<int32_t> sizes;
    for (int guard = 0; guard < 100; ++guard) {
        const int32_t n = stream.deliver();
        sizes.push_back(n);
        if (n == 0)
            break;
        if (bytes)
            bytes->insert(bytes->end(), stream.getData(), stream.getData() + n);
    }
    return sizes;
}

// A fresh folder per test; files go in by name and come back as Windows paths.
class Folder {
public:
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::filesystem::create_directories(hostPath(name).parent_path());
        std::ofstream out(hostPath(name), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return winPath(name);
    }
    std::vector<uint8_t> read(const std::string& name) const {
        std::ifstream in(hostPath(name), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(hostPath(name)); }
    void remove(const std::string& name) const { std::filesystem::remove(hostPath(name)); }
    std::filesystem::path hostPath(const std::string& name) const { return std::filesystem::path(temp_.path()) / name; }
    std::string winPath(const std::string& name) const {
        return host::paths().toWindows(hostPath(name).string()).value();
    }
    std::string winFolder() const { return host::paths().toWindows(temp_.path()).value(); }

private:
    hosttest::TempFolder temp_;
};

} // namespace restest
