/*
 * Moves whole files between disk and a byte vector, with success or failure given only by the
 * returned bool.
 */
#include "tools/lib/file_bytes.h"

#include <fstream>
#include <iterator>

namespace tools {

bool readFileBytes(const std::string& path, std::vector<uint8_t>& bytes)
{
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file)
        return false;
    // One read of the whole file where its size can be asked.
    const std::streamoff size = file.tellg();
    if (size >= 0 && file.seekg(0)) {
        bytes.resize(size_t(size));
        file.read(reinterpret_cast<char*>(bytes.data()), size);
        // The peek must find the end of the file. A short read, or bytes left beyond the reported
        // size, goes on to the unsized read, which needs the flags cleared and the position at 0.
        if (file.gcount() == size && file.peek() == std::char_traits<char>::eof())
            return true;
        file.clear();
        file.seekg(0);
    }
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

bool writeFileBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (file)
        file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(file);
}

} // namespace tools
