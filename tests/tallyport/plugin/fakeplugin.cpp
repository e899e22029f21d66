// A product plug-in with canned answers for the reporter's tests. Its answers
// come from the text file beside it named like it with ".txt" added
// ("QV1G.pol.txt"): one player name a line, or one of these lines:
//   !count-fails   the number of players fails (result 3)
//   !name-fails    every player name fails (result 3)
//   !fill          every player name fills the whole buffer without a zero
//   !count N       the number of players is N, the names "Player i"
// FAKE.pol links it with the reporting entries (fakereporting.cpp);
// NOZNT.pol has those alone, without the query entry.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Answers {
    bool read = false;
    bool countFails = false;
    bool nameFails = false;
    bool fill = false;
    int count = 0;
    std::vector<std::string> names;
};
Answers answers;

void readAnswers()
{
    if (answers.read)
        return;
    answers.read = true;
    Dl_info info{};
    if (!::dladdr(reinterpret_cast<void*>(&readAnswers), &info) || !info.dli_fname)
        return;
    std::ifstream in(std::string(info.dli_fname) + ".txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line == "!count-fails")
            answers.countFails = true;
        else if (line == "!name-fails")
            answers.nameFails = true;
        else if (line == "!fill")
            answers.fill = true;
        else if (line.rfind("!count ", 0) == 0)
            answers.count = std::atoi(line.c_str() + 7);
        else
            answers.names.push_back(line);
    }
    if (answers.count == 0)
        answers.count = int(answers.names.size());
}

int32_t answer(const std::string& text, char* buf, uint32_t buflen)
{
    if (!buf || text.size() >= buflen)
        return 7;
    std::memcpy(buf, text.c_str(), text.size() + 1);
    return 0;
}

} // namespace

extern "C" __attribute__((visibility("default"))) int32_t ZNTPlug(uint32_t code, int32_t index, char* buf,
                                                                  uint32_t buflen)
{
    readAnswers();
    switch (code) {
    case 0:
        return answer("22", buf, buflen);
    case 2:
        return answers.countFails ? 3 : answer(std::to_string(answers.count), buf, buflen);
    case 3:
        if (answers.nameFails || index < 0 || index >= answers.count)
            return 3;
        if (answers.fill) {
            std::memset(buf, 'x', buflen);
            return 0;
        }
        return answer(size_t(index) < answers.names.size() ? answers.names[size_t(index)]
                                                           : "Player " + std::to_string(index),
                      buf, buflen);
    default:
        return answer("", buf, buflen);
    }
}
