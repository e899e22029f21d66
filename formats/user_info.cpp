/*
 * Copies a child's record between file bytes and USER_INFO in one piece, which relies on the size,
 * offsets and byte order the header asserts.
 */
#include "formats/user_info.h"

#include <algorithm>
#include <cstring>

namespace formats {

USER_INFO readUserInfo(ByteView bytes)
{
    USER_INFO info{};
    if (bytes.data)
        std::memcpy(&info, bytes.data, std::min(bytes.size, kUserInfoSize));
    return info;
}

std::array<uint8_t, kUserInfoSize> userInfoBytes(const USER_INFO& info)
{
    std::array<uint8_t, kUserInfoSize> bytes;
    std::memcpy(bytes.data(), &info, kUserInfoSize);
    return bytes;
}

} // namespace formats
