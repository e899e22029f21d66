/*
 * Opens containers by base name and prints the host path of each, or plays a list of sounds from
 * one container inside an application loop. For playing, an idle hook calls Player::step, which
 * starts one sound; the sound's end callback prints its times and lets a later pass start the
 * next.
 */
#include "tools/qvstudio_media.h"

#include <cstdio>
#include <memory>

#include "Creative/resourcefiles.h"
#include "Creative/studiosounds.h"
#include "host/system/paths.h"
#include "omapp.h"
#include "omsearch.h"
#include "omutil.h"

namespace {

// Plays the ids one after the other from the idle passes of the loop.
class Player {
public:
    Player(OMApp& app, const std::vector<int>& ids) : app_(app), ids_(ids) {}

    void step()
    {
        // Checked before the end of the list, so the application quits only after the last sound
        // has ended.
        if (playing_)
            return;
        if (next_ >= ids_.size()) {
            app_.quit();
            return;
        }
        const int16_t id = int16_t(ids_[next_++]);
        const uint32_t start = getMilliseconds();
        const OMFunctionLink ended(&Player::ended, reinterpret_cast<OMLinkArgument>(this));
        if (playSound(id, 1, &ended)) {
            playing_ = true;
            current_ = id;
            start_ = start;
        } else {
            // A sound that does not start leaves playing_ false, so the next pass goes on with the
            // next id.
            std::printf("%d - -\n", id);
        }
    }

private:
    static void ended(OMLinkArgument self)
    {
        auto* player = reinterpret_cast<Player*>(self);
        std::printf("%d %u %u\n", player->current_, player->start_, getMilliseconds());
        player->playing_ = false;
    }

    OMApp& app_;
    std::vector<int> ids_;
    size_t next_ = 0;
    bool playing_ = false;
    int current_ = 0;
    uint32_t start_ = 0;
};

} // namespace

int qvstudioOpen(const std::vector<std::string>& names)
{
    setupSearchPath();
    for (const std::string& name : names) {
        openResourceFile(name.c_str());
        const std::unique_ptr<char[]> path = OMSearchPath::resolve(resourceFileName(name.c_str()).c_str());
        std::printf("%s %s\n", name.c_str(), host::paths().toHost(path ? path.get() : "").value_or("").c_str());
    }
    // Closed in a second loop, so all the named containers are open together.
    for (const std::string& name : names)
        closeResourceFile(name.c_str());
    std::fflush(stdout);
    return 0;
}

int qvstudioPlay(const std::string& name, const std::vector<int>& ids)
{
    setupSearchPath();
    openResourceFile(name.c_str());
    auto* app = new OMApp(2, getScreenRect(0), getColorDepth());
    createSoundRegistry();
    {
        // This scope ends the hook, then the player, while the application still exists; the sound
        // registry goes before both.
        Player player(*app, ids);
        OMIdleHook hook(OMMethodLink<Player>(&player, &Player::step), 1);
        app->addIdleHook(&hook);
        app->run();
        deleteSoundRegistry();
    }
    delete app;
    closeResourceFile(name.c_str());
    std::fflush(stdout);
    return 0;
}
