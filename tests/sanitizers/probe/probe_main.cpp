// Makes the fault its argument names, so that a test can show that a
// sanitizer report in a child process fails the test that started it.
#include <climits>
#include <cstdio>
#include <string_view>

namespace {

// Volatile, so that the compiler neither sees the fault nor removes it.
volatile int gIndex = 4;
volatile int gAddend = 1;

[[gnu::noinline]] int overflow()
{
    int* values = new int[4]();
    const int value = values[gIndex];
    delete[] values;
    return value;
}

[[gnu::noinline]] int useAfterFree()
{
    int* values = new int[4]();
    int* volatile stale = values;
    delete[] values;
    return stale[gIndex - 4];
}

[[gnu::noinline]] int signedOverflow()
{
    int value = INT_MAX;
    value += gAddend;
    return value & 1;
}

int* volatile gLost = nullptr;

[[gnu::noinline]] void leak()
{
    gLost = new int[8]();
    gLost = nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string_view fault = argc > 1 ? argv[1] : "";
    int result = 0;
    if (fault == "overflow")
        result = overflow();
    else if (fault == "use-after-free")
        result = useAfterFree();
    else if (fault == "signed-overflow")
        result = signedOverflow();
    else if (fault == "leak")
        leak();
    else if (fault != "none") {
        std::fprintf(stderr, "usage: sanitizer_probe none|overflow|use-after-free|signed-overflow|leak\n");
        return 2;
    }
    return result == 12345 ? 1 : 0;
}
