/*
 * Drives a talking character or the picture reader without the rest of the program and reports on
 * stdout what happened. The talk command builds the app, stage and both registries, then hands
 * control to the app's idle loop; each idle pass updates the character and compares its sounds and
 * head picture with the state before, so events are found by difference. The pass that sees the
 * list finished quits the loop, and teardown follows. The picture command never runs the loop: it
 * decodes into a memory canvas and copies that out.
 */
#include "tools/qvstudio_talk.h"

#include <cstdio>
#include <set>
#include <vector>

#include "Creative/picturefiles.h"
#include "Creative/resourcefiles.h"
#include "Creative/studioanimations.h"
#include "Creative/studiosounds.h"
#include "Creative/studioworld.h"
#include "Creative/talkingcharacter.h"
#include "host/drawing/pixels.h"
#include "host/ui/png_file.h"
#include "omapp.h"
#include "omcanvs.h"
#include "omcolor.h"
#include "omutil.h"

namespace {

// The registered sounds of the current owner. The character removes each
// clip at its end, so a clip it starts is an entry that was not there.
std::set<const StudioSoundEntry*> ownerSounds()
{
    // Doomed entries are left out, so a sound on its way out never counts as a running clip.
    std::set<const StudioSoundEntry*> entries;
    for (OMListIterator<StudioSoundEntry> it(soundEntries()); it.item(); it.next())
        if (it.item()->owner == currentSoundOwner && !it.item()->doomed)
            entries.insert(it.item());
    return entries;
}

// Updates the character on every idle pass and prints what it does.
class Talk {
public:
    Talk(OMApp& app, TalkingCharacter& character) : app_(app), character_(character) {}

    static void cue(OMLinkArgument n) { std::printf("cue %d %u\n", int(n), getMilliseconds()); }

    void pass()
    {
        // Taken before the update: a clip started inside it would otherwise be in both sets and go
        // unprinted.
        const std::set<const StudioSoundEntry*> before = ownerSounds();
        const int32_t done = character_.update();
        for (const StudioSoundEntry* entry : ownerSounds())
            if (!before.count(entry))
                std::printf("clip %d %u\n", entry->id, getMilliseconds());
        if (OMAnimation* head = character_.getHead()) {
            // A hidden head counts as 0, which is remembered but not printed. Picture 3, hidden,
            // then 3 again therefore prints picture 3 twice, while 3 held over several passes
            // prints once.
            const int32_t picture = head->isVisible() ? head->getVisibleFrame() : 0;
            if (picture != picture_ && picture)
                std::printf("picture %d %u\n", picture, getMilliseconds());
            picture_ = picture;
        }
        if (done) {
            std::printf("done %u\n", getMilliseconds());
            app_.quit();
        }
    }

private:
    OMApp& app_;
    TalkingCharacter& character_;
    int32_t picture_ = -1;
};

} // namespace

int qvstudioTalk(const std::string& name, int16_t headId, const std::vector<int16_t>& items)
{
    setupSearchPath();
    openResourceFile(name.c_str());
    auto* app = new OMApp(2, OMRect(0, 0, 640, 480), OMColor(0, 0, 0), 8, 0);
    studioStage = new StudioWorld(OMRect(0, 0, 640, 480));
    createAnimationRegistry();
    setCurrentAnimationGroup(newAnimationGroup());
    createSoundRegistry();
    setCurrentSoundOwner(newSoundOwnerKey());
    // Declared outside the block below, so the array given to say outlives the character.
    std::vector<int16_t> list = items;
    list.push_back(0);
    {
        // The link, the Talk and the hook are locals of this block, so they are gone before the
        // registries, stage and app are deleted.
        const OMFunctionLink cue(&Talk::cue, 0);
        OMAnimation* head = nullptr;
        if (headId) {
            createAnimationWithSounds(headId, currentAnimationGroup);
            head = getAnimation(headId, currentAnimationGroup);
            if (head)
                head->show();
        }
        // A head ID that yields no animation falls back to the voice-only character, as ID 0 does.
        TalkingCharacter* character = head ? new TalkingCharacter(head, &cue) : new TalkingCharacter(&cue);
        character->say(list.data());
        Talk talk(*app, *character);
        OMIdleHook hook(OMMethodLink<Talk>(&talk, &Talk::pass), 1);
        app->addIdleHook(&hook);
        app->run();
        delete character;
    }
    // Animations go before their registry, and the stage before the app.
    removeAllAnimations();
    deleteAnimationRegistry();
    deleteSoundRegistry();
    delete studioStage;
    studioStage = nullptr;
    delete app;
    closeResourceFile(name.c_str());
    std::fflush(stdout);
    return 0;
}

int qvstudioPicture(const std::string& file, int32_t width, int32_t height, const std::string& out)
{
    auto* app = new OMApp(2, OMRect(0, 0, 640, 480), OMColor(0, 0, 0), 8, 0);
    int status = 0;
    {
        OMMemCanvas canvas(width, height, 8);
        uint8_t identity[256];
        host::RgbQuad grey[256];
        // Index 200 becomes grey 200,200,200, so a pixel's brightness in the PNG is its palette
        // index.
        for (int i = 0; i < 256; ++i) {
            identity[i] = uint8_t(i);
            grey[i] = host::RgbQuad{uint8_t(i), uint8_t(i), uint8_t(i), 0};
        }
        // A writable, zero-terminated copy, because the reader reports failure by emptying the
        // path.
        std::vector<char> path(file.begin(), file.end());
        path.push_back(0);
        readPicture(path.data(), &canvas, identity);
        uint8_t* bits = nullptr;
        int32_t pitch = 0;
        if (!path[0]) {
            std::printf("unreadable\n");
            status = 1;
        } else if (!canvas.lockBits(&bits, &pitch) ||
                   !host::writePngFile(out, width, height, host::PngKind::Palette, grey,
                                       [&](int32_t y, uint8_t* row) {
                                           // Rows are pitch bytes apart, not width: with a pitch
                                           // of 640, pixel (3, 2) is byte 1283.
                                           for (int32_t x = 0; x < width; ++x)
                                               row[x] = bits[y * pitch + x];
                                       })) {
            std::fprintf(stderr, "qvstudio: cannot write %s\n", out.c_str());
            status = 1;
        }
    }
    delete app;
    std::fflush(stdout);
    return status;
}
