#pragma once
// Tests of a folder several accounts share: each account's part runs in a
// process of its own that root's test process starts, which takes that
// account's rights first (the test itself must run as root; other users'
// runs skip these tests). The folders it works in must let the accounts in.
#include <grp.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace hosttest {

struct Account {
    const char* name;
    uid_t uid;
    gid_t gid;
    std::vector<gid_t> groups;
};

// A family's group, and two accounts of it.
inline constexpr gid_t kFamilyGroup = 4250;
inline const Account kRoot{"root", 0, 0, {}};
inline const Account kChild{"the child", 4242, 4242, {kFamilyGroup}};
inline const Account kParent{"the parent", 4243, 4243, {kFamilyGroup}};

// A users folder as a family may have it, for these accounts.
enum class FamilyFolder {
    // The child's install: the folder and its files the child's.
    Childs,
    // The parent's folder holding the child's files: the child's saves are
    // made in place.
    Parents,
    // The family group's folder (2770, 0770; the parent's) and files (0660).
    SharedSetGroup,
    SharedGroup,
};

// Gives a users folder and the files in it the owners and modes of that
// kind of folder, and lets every account through the folders above it up
// to `root`.
inline void makeFamilyFolder(const std::string& root, const std::string& users, FamilyFolder kind)
{
    ::chmod(root.c_str(), 0755);
    const bool shared = kind == FamilyFolder::SharedSetGroup || kind == FamilyFolder::SharedGroup;
    const uid_t folderOwner = kind == FamilyFolder::Childs ? kChild.uid : kParent.uid;
    ::chown(users.c_str(), folderOwner, shared ? kFamilyGroup : folderOwner);
    ::chmod(users.c_str(), kind == FamilyFolder::SharedSetGroup ? 02770 : shared ? 0770 : 0755);
    for (const auto& entry : std::filesystem::directory_iterator(users)) {
        ::chown(entry.path().c_str(), shared ? kParent.uid : kChild.uid, shared ? kFamilyGroup : kChild.gid);
        ::chmod(entry.path().c_str(), shared ? 0660 : 0644);
    }
}

// A process of its own run as an account: `body` runs there and may tell
// the test a line and wait for the test to let it go on.
class AccountProcess {
public:
    // The body's side.
    class Link {
    public:
        Link(int out, int in) : out_(out), in_(in) {}
        void tell(const std::string& line)
        {
            const std::string text = line + "\n";
            (void)!::write(out_, text.data(), text.size());
        }
        void awaitGoOn() { awaitWord(); }
        // The one-letter word the test goes on with; -1 once it lets the
        // process go for good.
        int awaitWord()
        {
            unsigned char c = 0;
            return ::read(in_, &c, 1) == 1 ? c : -1;
        }

    private:
        int out_;
        int in_;
    };

    AccountProcess(const Account& who, const std::function<void(Link&)>& body)
    {
        int told[2];
        int goOn[2];
        if (::pipe(told) != 0 || ::pipe(goOn) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(told[0]);
            ::close(goOn[1]);
            Link link(told[1], goOn[0]);
            const bool became = ::setgroups(who.groups.size(), who.groups.data()) == 0 && ::setgid(who.gid) == 0 &&
                                ::setuid(who.uid) == 0;
            if (became)
                body(link);
            else
                link.tell("<not " + std::string(who.name) + ">");
            std::_Exit(0);
        }
        ::close(told[1]);
        ::close(goOn[0]);
        told_ = told[0];
        goOn_ = goOn[1];
    }
    ~AccountProcess() { end(); }
    AccountProcess(const AccountProcess&) = delete;
    AccountProcess& operator=(const AccountProcess&) = delete;

    // The next line the process told; "" once it ended.
    std::string heard()
    {
        std::string line;
        char c = 0;
        while (told_ >= 0 && ::read(told_, &c, 1) == 1 && c != '\n')
            line += c;
        return line;
    }
    // Lets it go on from one wait (with a word), to hear what it tells
    // next.
    void proceed(char word = 'x')
    {
        if (goOn_ < 0)
            return;
        const auto before = std::signal(SIGPIPE, SIG_IGN);
        (void)!::write(goOn_, &word, 1);
        std::signal(SIGPIPE, before);
    }
    // Lets it go on for good: it waits no more.
    void goOn()
    {
        proceed();
        if (goOn_ >= 0)
            ::close(goOn_);
        goOn_ = -1;
    }
    // Lets it go on, and waits until it ended.
    void end()
    {
        // One that ended already is no reason to end the test.
        goOn();
        if (pid_ > 0) {
            int status = 0;
            ::waitpid(pid_, &status, 0);
            pid_ = -1;
        }
        if (told_ >= 0)
            ::close(told_);
        told_ = -1;
    }

private:
    pid_t pid_ = -1;
    int told_ = -1;
    int goOn_ = -1;
};

// Runs op as the account in a process of its own; the line it returns.
inline std::string runAs(const Account& who, const std::function<std::string()>& op)
{
    AccountProcess process(who, [&op](AccountProcess::Link& link) { link.tell(op()); });
    return process.heard();
}

} // namespace hosttest
