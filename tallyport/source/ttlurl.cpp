// The url files: one web address each, in the current folder.
#include <cstdlib>
#include <cstring>

#include "host/system/crt_files.h"
#include "omalert.h"
#include "ttlform.h"

namespace {

constexpr uint32_t kAlertFlags = 0x3000;

bool startsWithNoCase(std::string_view text, std::string_view head)
{
    if (text.size() < head.size())
        return false;
    for (size_t i = 0; i < head.size(); ++i) {
        const char c = text[i];
        if ((c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c) != head[i])
            return false;
    }
    return true;
}

} // namespace

std::optional<std::string> reportAddress(std::string_view text)
{
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' '))
        text.remove_suffix(1);
    size_t head = 0;
    if (startsWithNoCase(text, "https://"))
        head = 8;
    else if (startsWithNoCase(text, "http://"))
        head = 7;
    if (head == 0 || text.size() == head)
        return std::nullopt;
    for (const char c : text) {
        // As a signed char, a byte from 0x80 up would be negative and count as below the space.
        const unsigned char u = static_cast<unsigned char>(c);
        if (u <= ' ' || u == 0x7f)
            return std::nullopt;
    }
    return std::string(text);
}

std::optional<std::string> readUrlAddress(const char* fileName)
{
    const int handle = host::crtOpen(fileName ? fileName : "", host::CRT_O_RDONLY | host::CRT_O_TEXT, 0);
    if (handle < 0)
        return std::nullopt;
    // The one zero byte beyond the read keeps strlen within the array when all kUrlFileBytes are
    // filled.
    char bytes[kUrlFileBytes + 1] = {};
    const int32_t got = host::crtReadAt(handle, 0, bytes, int32_t(kUrlFileBytes));
    host::crtClose(handle);
    if (got < 0)
        return std::nullopt;
    // The text ends at the first NUL of the bytes read.
    return reportAddress(std::string_view(bytes, std::strlen(bytes)));
}

// The buffer needs room for kUrlFileBytes + 1 characters, the longest address and its NUL. The
// call returns only with an address written.
void readUrlFile(char* buf, const char* fileName)
{
    const std::optional<std::string> address = readUrlAddress(fileName);
    if (!address) {
        alertBox("Unable to read the url file. Ok to exit.", kAlertFlags, nullptr);
        std::exit(1);
    }
    std::memcpy(buf, address->c_str(), address->size() + 1);
}
