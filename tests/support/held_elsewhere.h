#pragma once
// The players' lock of a users folder held as another program holds it:
// a write lock of the folder's lock file on an open of its own, which this
// process's locks find held, until the object goes.
#include "host/system/players_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

namespace testsupport {

class HeldElsewhere {
public:
    explicit HeldElsewhere(const std::string& usersFolder)
        : fd_(::open((usersFolder + "/" + host::kPlayersLockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666))
    {
        struct flock whole {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        held_ = fd_ >= 0 && ::fcntl(fd_, F_OFD_SETLK, &whole) == 0;
    }
    ~HeldElsewhere()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    HeldElsewhere(const HeldElsewhere&) = delete;
    HeldElsewhere& operator=(const HeldElsewhere&) = delete;

    bool held() const { return held_; }

private:
    int fd_;
    bool held_ = false;
};

} // namespace testsupport
