#pragma once
// RDitty: a script object that plays WAVE sounds, from wave files or from
// the program's resources, one at a time: a single sound with a repeat
// count, an album played in order, or a random pick from a list that never
// repeats the previous pick. Two channels keep the sound asked for last and
// the one before it loaded, so asking for the same sound again replays it
// without reading it again. The script hears "start" when a sound starts
// and "finished" when playing is over (also when a resource is missing).
//
// A name (a file name, or a resource number as text) holds at most
// kNameLength characters, a list at most kListLength; longer ones are cut.
// Deleting the object, or a sound it replaces, fires nothing.
#include <cstdint>
#include <string>
#include <vector>

#include "omscrptb.h"

class OMIStream;
class OMWaveSound;

class RDitty : public OMScriptableObject {
public:
    static constexpr size_t kNameLength = 15;
    static constexpr size_t kListLength = 255;
    static constexpr size_t kTypeLength = 4;

    enum Mode { kWaveFiles = 0, kResources = 1, kPreMix = 2 };
    enum Status { kIdle = 0, kSingle = 1, kAlbum = 2 };

    // The creation text's first word is "resFile".
    explicit RDitty(const char* resFile);
    ~RDitty() override;

    OMScriptableObject* clone() override { return nullptr; }
    void stateString(OMScriptResult&) override {}
    // Events "start", "finished"; its methods and properties; not the
    // base's interface.
    void declareInterface() override;

    int32_t getStatus() const { return status_; }
    int32_t getMode() const { return mode_; }
    int32_t getCurrentChannel() const { return current_; }
    const std::string& getLastName() const { return lastName_; }
    OMWaveSound* getChannelSound(int32_t channel) const { return channels_[channel & 1].sound; }

private:
    struct Channel {
        OMWaveSound* sound = nullptr;
        OMIStream* stream = nullptr;
        int32_t volume = 100;
        int32_t repeat = 1;
    };
    // What loading and playing a name came to.
    enum class Load { started, notStarted, finishedFired, gone };

    // Methods.
    void waveSingle();
    void waveAlbum();
    void wavePreMix();
    void resPreMex();
    void startPreMix() {}
    void resSingle();
    void resAlbum();
    void stop();
    void pause();
    void resume();
    void randomWave();
    void randomRes();
    // Properties.
    void setVolume(const char* text);
    void getVolume(OMScriptResult& out);
    void setResFile(const char* text);
    void getResFile(OMScriptResult& out);
    void setRepeat(const char* text);
    void getRepeat(OMScriptResult& out);
    void getStatusText(OMScriptResult& out);
    void setCache(const char* text);

    void setResourceType(const char* text);
    // The call's remaining arguments, up to the first empty one, as the
    // list; and the list's names.
    void collectList();
    std::vector<std::string> listNames() const;
    void singleRequest(const char* name);
    void album();
    void randomRequest();
    Load loadAndPlay(const std::string& name);
    // Plays without waiting; a resource's start goes to the event log.
    bool play(OMWaveSound* sound, int32_t loggedId) const;
    // The stream of a name in the current mode; null when there is none.
    OMIStream* openName(const std::string& name);
    // Links, volume and repeat count of the channel on its sound.
    void prepare(Channel& channel);
    void applyVolume(int32_t volume);
    // Deletes the channel's sound (which fires nothing) and stream.
    static void freeChannel(Channel& channel);
    // Fires the event; false when the handler deleted this object.
    bool fire(const char* event);

    void soundStarted();
    void soundEnded();

    Channel channels_[2];
    int32_t current_ = 0;
    std::string resFile_;
    std::string resourceType_;
    std::string lastName_;
    std::string list_;
    // The album being played and the position of its next name.
    std::vector<std::string> albumNames_;
    size_t albumNext_ = 0;
    int32_t mode_ = kWaveFiles;
    int32_t status_ = kIdle;
    int32_t repeatCounter_ = 0;
    // The file stream's size argument: -1 reads it whole, 0 in blocks.
    int32_t fileCaching_ = -1;
    int32_t loadOnly_ = 0;
};
