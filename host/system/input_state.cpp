#include "host/system/input_state.h"

#include <array>
#include <atomic>

namespace host {

namespace {

// Back-ends may report from another thread than the one that reads, so the
// state is atomic. Atomics destroy trivially: safe at any point of exit.
struct AsyncInput {
    std::atomic<int32_t> mouseX{0};
    std::atomic<int32_t> mouseY{0};
    std::array<std::atomic<bool>, 256> keys{};
    std::atomic<bool> capsLock{false};
};

AsyncInput& asyncInput()
{
    static AsyncInput input;
    return input;
}

bool validKey(int virtualKey)
{
    return virtualKey >= 0 && virtualKey < 256;
}

} // namespace

MousePosition asyncMousePosition()
{
    AsyncInput& in = asyncInput();
    return MousePosition{in.mouseX.load(), in.mouseY.load()};
}

bool asyncKeyDown(int virtualKey)
{
    return validKey(virtualKey) && asyncInput().keys[static_cast<std::size_t>(virtualKey)].load();
}

bool asyncCapsLock()
{
    return asyncInput().capsLock.load();
}

void setAsyncMousePosition(int32_t x, int32_t y)
{
    AsyncInput& in = asyncInput();
    in.mouseX.store(x);
    in.mouseY.store(y);
}

void setAsyncKeyDown(int virtualKey, bool down)
{
    if (validKey(virtualKey))
        asyncInput().keys[static_cast<std::size_t>(virtualKey)].store(down);
}

void setAsyncCapsLock(bool on)
{
    asyncInput().capsLock.store(on);
}

void resetAsyncInput()
{
    AsyncInput& in = asyncInput();
    in.capsLock.store(false);
    in.mouseX.store(0);
    in.mouseY.store(0);
    for (auto& key : in.keys)
        key.store(false);
}

} // namespace host
