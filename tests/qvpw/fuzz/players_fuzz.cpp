// libFuzzer target: a players file (USERS.DAT) and a progress record of any
// bytes, as the plug-in reads them: the player list, lookups, and every
// figure of every skill and level.
#include "formats/variables_file.h"
#include "QVPW/zntprogress.h"
#include "QVPW/zntuserlist.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const formats::ByteView bytes{data, size};
    const formats::VariablesFile file = formats::VariablesFile::fromBytes(bytes, 109, 0);
    ZNTUserList users;
    users.build(file);
    if (users.count() > file.capacity())
        std::abort();
    for (int32_t i = 0; i < users.count(); ++i) {
        const ZNTUser* user = users.entryAt(i);
        if (!user || std::strlen(user->name) > 19 || !users.findByName(user->name).item())
            std::abort();
    }
    file.findVariable("totalUsers");
    file.findFreeRecord(size % 110);

    const formats::USER_INFO block = formats::readUserInfo(bytes);
    int32_t out = 0;
    for (int s = 0; s < formats::kUserGames; ++s) {
        zntCurrentLevel(block, s, &out);
        zntSkillSuccess(block, s, &out);
        zntSkillAttempts(block, s, &out);
        for (int l = 0; l < formats::kUserLevels; ++l) {
            zntSuccessAtLevel(block, s, l, &out);
            zntCompletedAtLevel(block, s, l, &out);
        }
    }
    return 0;
}
