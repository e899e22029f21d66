// qvrandwalk: prints a random walk of a program, a headless timeline made
// from a number: the same number, program and demo walks give the same text.
// Its first comment lines declare the players seed, the registry and the
// date its run takes, as a walk's do (scripts/walk-options.sh).
//
//   qvrandwalk DEMO PROGRAM NUMBER
//
//   DEMO     the demo's sources (demo/): the program's walks in
//            timelines/PROGRAM/, the players seeds in players/
//   PROGRAM  QV, QVPW32, Assessment, Creative, tallyport (another name gets
//            clicks and a few common keys)
//   NUMBER   0 to 18446744073709551615
#include "tools/lib/random_walk.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: qvrandwalk DEMO PROGRAM NUMBER\n");
        return 2;
    }
    const std::string number(argv[3]);
    char* end = nullptr;
    errno = 0;
    const unsigned long long n = std::strtoull(number.c_str(), &end, 10);
    if (number.empty() || number[0] < '0' || number[0] > '9' || *end != '\0' || errno == ERANGE) {
        std::fprintf(stderr, "qvrandwalk: %s is no number: NUMBER takes 0 to 18446744073709551615\n", argv[3]);
        return 2;
    }
    tools::RandomWalkSources sources;
    std::string error;
    if (!tools::readRandomWalkSources(argv[1], argv[2], sources, error)) {
        std::fprintf(stderr, "qvrandwalk: %s\n", error.c_str());
        return 2;
    }
    const tools::RandomWalk walk = tools::makeRandomWalk(sources, n);
    std::fwrite(walk.text.data(), 1, walk.text.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
