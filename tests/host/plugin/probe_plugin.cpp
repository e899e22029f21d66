// A plain plug-in library for the loader tests: one exported function and a
// value its static initialiser sets.
extern "C" {

int qvProbeInitialised = 0;

int qvProbeAnswer(int value)
{
    return value * 2 + qvProbeInitialised;
}

}

namespace {

struct Initialiser {
    Initialiser() { qvProbeInitialised = 1; }
} initialiser;

} // namespace
