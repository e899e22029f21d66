#pragma once
// Single instance by window class, as the engine's start-up tests it: a
// per-user lock named from a hash of the class name is held while the frame
// window of that class exists. A second copy finds it held, asks the holder
// to come to the front and gives up.
#include <memory>
#include <string>
#include <string_view>

namespace host {

class InstanceLock {
public:
    // Takes the lock for a class; null when another live process holds it.
    static std::unique_ptr<InstanceLock> acquire(std::string_view className);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // True once another copy asked this one to come to the front; reading
    // clears the request. The window back-end polls it.
    bool takeFrontRequest();

private:
    InstanceLock(int fd, std::string path);
    int fd_;
    std::string path_;
};

// Whether a live process holds the lock of this class.
bool classWindowExists(std::string_view className);
// Asks the holder of the class's lock to come to the front (restoring it when
// minimised). Returns false when nobody holds it.
bool bringClassWindowToFront(std::string_view className);

// The file the lock for a class lives in (tests).
std::string instanceLockPath(std::string_view className);

} // namespace host
