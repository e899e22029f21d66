#pragma once
// A wake-up that one thread waits for and any thread gives, a signal handler
// too: an eventfd, whose write(2) is safe there, where a condition
// variable's notify is not. A wake-up given while nobody waits is kept for
// the next wait. When no eventfd can be made (the process is out of
// descriptors) it is said on stderr once, and each wait lasts at most
// kFallbackMs, so that what a wake-up would have brought is still seen.
namespace host {

class Wake {
public:
    Wake();
    ~Wake();
    Wake(const Wake&) = delete;
    Wake& operator=(const Wake&) = delete;

    // Async-signal-safe.
    void give() const;
    // Waits at most ms (never for ever) for a wake-up, or for input on
    // alsoFd when it is not -1, and takes the wake-up.
    void wait(int ms, int alsoFd = -1) const;

    static constexpr int kFallbackMs = 10;

private:
    int fd_;
};

} // namespace host
