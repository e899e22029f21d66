/*
 * Plays sounds from wave files or numbered resources for scripts, one at a time, as a single
 * sound, an album of names in turn or a random pick from a list. Each request reads its arguments,
 * chooses a channel and goes through loadAndPlay(), whose result sets status_; the sound's end
 * comes back through soundEnded(), which starts an album's next name or raises "finished". Two
 * channels share the work, so a former sound can stay loaded while another plays. A script may
 * delete the object during "finished", so Load::gone must be checked before any member is touched.
 */
#include "Assessment/rditty.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>

#include "Assessment/dispatchguard.h"
#include "Assessment/locators.h"
#include "Assessment/soundlog.h"
#include "Creative/randombag.h"
#include "omcomponent.h"
#include "omistreamfile.h"
#include "omsearch.h"
#include "omwave.h"

namespace {

OMScriptableObject* makeRDitty()
{
    return new RDitty(OMScriptArgs::next());
}

OMComponentRegistration dittyClass("RDitty", makeRDitty);

// A null text becomes an empty string, and anything beyond the length is dropped without notice.
std::string cut(const char* text, size_t length)
{
    return std::string(text ? text : "").substr(0, length);
}

} // namespace

RDitty::RDitty(const char* resFile) : resFile_(cut(resFile, kNameLength)) {}

RDitty::~RDitty()
{
    DispatchGuard<RDitty>::destroyed(this);
    freeChannel(channels_[0]);
    freeChannel(channels_[1]);
}

void RDitty::declareInterface()
{
    declareEvent("start");
    declareEvent("finished");

    declareMethod("waveSingle", this, &RDitty::waveSingle);
    declareMethod("waveAlbum", this, &RDitty::waveAlbum);
    declareMethod("wavePreMix", this, &RDitty::wavePreMix);
    declareMethod("resPreMex", this, &RDitty::resPreMex);
    declareMethod("startPreMix", this, &RDitty::startPreMix);
    declareMethod("resSingle", this, &RDitty::resSingle);
    declareMethod("resAlbum", this, &RDitty::resAlbum);
    declareMethod("stop", this, &RDitty::stop);
    declareMethod("pause", this, &RDitty::pause);
    declareMethod("resume", this, &RDitty::resume);
    declareMethod("randomWave", this, &RDitty::randomWave);
    declareMethod("randomRes", this, &RDitty::randomRes);

    declareProperty("volume", this, &RDitty::setVolume, &RDitty::getVolume);
    declareProperty("resFile", this, &RDitty::setResFile, &RDitty::getResFile);
    declareProperty("repeat", this, &RDitty::setRepeat, &RDitty::getRepeat);
    declareProperty("status", this, nullptr, &RDitty::getStatusText);
    declareProperty("cache", this, &RDitty::setCache, nullptr);
}

// ---- methods ---------------------------------------------------------------

// A request while a sound plays is ignored whole: it changes neither the
// mode nor the type, in which an album looks up its next name.

void RDitty::waveSingle()
{
    if (status_ != kIdle)
        return;
    mode_ = kWaveFiles;
    singleRequest(OMScriptArgs::next());
}

void RDitty::waveAlbum()
{
    if (status_ != kIdle)
        return;
    mode_ = kWaveFiles;
    album();
}

void RDitty::wavePreMix()
{
    collectList();
    mode_ = kPreMix;
}

void RDitty::resPreMex()
{
    mode_ = kResources;
    collectList();
    mode_ = kPreMix;
}

void RDitty::resSingle()
{
    if (status_ != kIdle)
        return;
    mode_ = kResources;
    // The type is the script's first argument and must be taken before the name, since each call
    // of next() uses up one argument.
    setResourceType(OMScriptArgs::next());
    singleRequest(OMScriptArgs::next());
    // Nothing may touch the object here: "finished" may have deleted it. Its
    // script's call has not returned yet, though, so the event waits.
    mode_ = kWaveFiles;
}

void RDitty::resAlbum()
{
    if (status_ != kIdle)
        return;
    mode_ = kResources;
    setResourceType(OMScriptArgs::next());
    album();
}

void RDitty::stop()
{
    if (status_ == kIdle)
        return;
    // An album ends here: its sound's end must not start the next name.
    if (status_ == kAlbum)
        status_ = kIdle;
    Channel& channel = channels_[current_];
    if (channel.sound)
        channel.sound->stop();
    // Reset only after the sound has stopped, because soundEnded() reads the repeat: a -1 there
    // keeps an endless sound from raising "finished".
    channel.repeat = 1;
    status_ = kIdle;
}

void RDitty::pause()
{
    OMWaveSound* sound = channels_[current_].sound;
    if (status_ != kIdle && sound && !sound->isPaused())
        sound->pause();
}

void RDitty::resume()
{
    OMWaveSound* sound = channels_[current_].sound;
    if (status_ != kIdle && sound && sound->isPaused())
        sound->resume();
}

void RDitty::randomWave()
{
    if (status_ != kIdle)
        return;
    mode_ = kWaveFiles;
    randomRequest();
}

void RDitty::randomRes()
{
    if (status_ != kIdle)
        return;
    mode_ = kResources;
    setResourceType(OMScriptArgs::next());
    randomRequest();
}

// ---- properties --------------------------------------------------------------

void RDitty::setVolume(const char* text)
{
    applyVolume(OMScriptNumber(text));
}

void RDitty::getVolume(OMScriptResult& out)
{
    out.setInt(channels_[current_].volume);
}

void RDitty::setResFile(const char* text)
{
    resFile_ = cut(text, kNameLength);
}

void RDitty::getResFile(OMScriptResult& out)
{
    out.set(resFile_.c_str());
}

void RDitty::setRepeat(const char* text)
{
    const int32_t n = OMScriptNumber(text);
    // The property counts the repeats after the first pass, so 2 is stored as 3, which getRepeat()
    // then returns. The largest integer is kept as it is, because adding 1 would overflow.
    repeatCounter_ = n == std::numeric_limits<int32_t>::max() ? n : n + 1;
    Channel& channel = channels_[current_];
    channel.repeat = repeatCounter_;
    if (channel.sound)
        channel.sound->setRepeat(repeatCounter_);
}

void RDitty::getRepeat(OMScriptResult& out)
{
    out.setInt(repeatCounter_);
}

void RDitty::getStatusText(OMScriptResult& out)
{
    out.setInt(status_);
}

void RDitty::setCache(const char* text)
{
    // Any number but 0 becomes -1; openName() hands the value to each file stream it makes, so a
    // change affects later loads only.
    fileCaching_ = OMScriptNumber(text) == 0 ? 0 : -1;
}

// ---- requests ----------------------------------------------------------------

void RDitty::setResourceType(const char* text)
{
    resourceType_ = cut(text, kTypeLength);
}

void RDitty::collectList()
{
    list_ = cut(OMScriptArgs::next(), kListLength);
    // An empty argument ends the list. The 1 counts the joining space, and a name that would pass
    // the limit is left out whole, together with all that follow it.
    for (const char* name = OMScriptArgs::next(); *name; name = OMScriptArgs::next()) {
        const std::string more(name);
        if (list_.size() + 1 + more.size() > kListLength)
            break;
        list_ += ' ' + more;
    }
}

std::vector<std::string> RDitty::listNames() const
{
    std::vector<std::string> names;
    size_t at = 0;
    while (at < list_.size()) {
        // Without a further space the search gives npos, which min() turns into the end of the
        // list. Doubled spaces yield no empty names: "a  b" gives "a" at 0, nothing at 2 and "b"
        // at 3.
        const size_t end = std::min(list_.find(' ', at), list_.size());
        if (end > at)
            names.push_back(list_.substr(at, std::min(end - at, kNameLength)));
        at = end + 1;
    }
    return names;
}

void RDitty::singleRequest(const char* nameText)
{
    const std::string name = cut(nameText, kNameLength);
    const char* volume = OMScriptArgs::next();
    const char* repeat = OMScriptArgs::next();
    if (status_ != kIdle)
        return;
    const int32_t loadOnly = OMScriptNumber(OMScriptArgs::next());
    // The same name with its sound still loaded keeps its channel, and loadAndPlay() plays that
    // sound again without opening a stream.
    if (name != lastName_ || !channels_[current_].sound) {
        // The sound asked for before stays loaded in the other channel.
        current_ ^= 1;
        freeChannel(channels_[current_]);
    }
    // Set before the load, because prepare() copies the channel's volume and repeat into the
    // sound.
    if (*volume)
        applyVolume(OMScriptNumber(volume));
    Channel& channel = channels_[current_];
    channel.repeat = 1;
    repeatCounter_ = 0;
    // Taken as the number of passes, without the 1 that setRepeat() adds: 3 here plays three
    // times. Without the argument the sound plays once and the property reads 0.
    if (*repeat)
        channel.repeat = repeatCounter_ = OMScriptNumber(repeat);
    if (loadOnly != 0)
        loadOnly_ = 1;
    const Load load = loadAndPlay(name);
    // After Load::gone the object no longer exists, so status_ must not be written.
    if (load != Load::gone)
        status_ = load == Load::started ? kSingle : kIdle;
}

void RDitty::album()
{
    collectList();
    if (status_ != kIdle)
        return;
    // With the channel empty, loadAndPlay() cannot reuse a sound, and the first name is opened
    // afresh even when it was the last one played.
    freeChannel(channels_[current_]);
    albumNames_ = listNames();
    albumNext_ = 0;
    if (albumNames_.empty())
        return;
    const Load load = loadAndPlay(albumNames_[albumNext_++]);
    if (load != Load::gone)
        status_ = load == Load::started ? kAlbum : kIdle;
}

void RDitty::randomRequest()
{
    collectList();
    const std::vector<std::string> names = listNames();
    if (status_ != kIdle || names.empty())
        return;
    // A list of nothing but the last name plays it again.
    std::string pick = lastName_;
    // The loop below ends only if some name differs from the last one, which this test makes sure
    // of. After "a", the list "a b" gives "b", while "a a" skips the loop and keeps "a".
    if (std::any_of(names.begin(), names.end(), [this](const std::string& n) { return n != lastName_; })) {
        do
            pick = names[size_t(std::rand()) % names.size()];
        while (pick == lastName_);
    }
    lastName_ = pick;
    // lastName_ already holds the pick, so a sound left in the channel would pass for it in
    // loadAndPlay() and be played in its place.
    freeChannel(channels_[current_]);
    const Load load = loadAndPlay(pick);
    if (load != Load::gone)
        status_ = load == Load::started ? kSingle : kIdle;
}

// ---- loading and playing -------------------------------------------------------

RDitty::Load RDitty::loadAndPlay(const std::string& name)
{
    if (!OMSound::openDevice(1))
        return Load::notStarted;
    Channel& channel = channels_[current_];
    // Only a resource's number goes to the event log.
    const int32_t logged = mode_ == kWaveFiles ? 0 : OMScriptNumber(name.c_str());
    if (name == lastName_ && channel.sound) {
        // The links, volume and repeat are set again, since the channel's values may have changed
        // after the sound was loaded.
        prepare(channel);
        return play(channel.sound, logged) ? Load::started : Load::notStarted;
    }
    OMIStream* stream = openName(name);
    if (!stream) {
        if (mode_ == kWaveFiles)
            return Load::notStarted;
        // A missing resource is over at once.
        status_ = kIdle;
        // A false result means that the event's script deleted this object. The other result tells
        // soundEnded() that "finished" is already out, so it is not raised twice.
        return fire("finished") ? Load::finishedFired : Load::gone;
    }
    // Freed only once the new stream is open: a name that cannot be opened leaves the old sound
    // and lastName_ as they were.
    freeChannel(channel);
    channel.stream = stream;
    channel.sound = new OMWaveSound(stream, 0);
    prepare(channel);
    lastName_ = name;
    // The flag serves one load. The sound stays in the channel under lastName_, ready for a later
    // single request of the same name.
    if (loadOnly_) {
        loadOnly_ = 0;
        status_ = kIdle;
        return Load::notStarted;
    }
    // A sound the device refuses (no samples) never ends: not started.
    return play(channel.sound, logged) ? Load::started : Load::notStarted;
}

bool RDitty::play(OMWaveSound* sound, int32_t loggedId) const
{
    if (mode_ == kWaveFiles)
        return sound->play(1) != 0;
    return playLogged(sound, loggedId) != 0;
}

OMIStream* RDitty::openName(const std::string& name)
{
    if (mode_ != kWaveFiles)
        return locateResource(OMScriptNumber(name.c_str()), resourceType_.c_str());
    // The resolved path serves only to test that the file exists; the stream is given the name as
    // the script wrote it. The caller owns the stream returned.
    const std::unique_ptr<char[]> path = OMSearchPath::resolve(name.c_str());
    if (!path || !fileExists(path.get()))
        return nullptr;
    return new OMIStreamFile(name.c_str(), fileCaching_);
}

void RDitty::prepare(Channel& channel)
{
    const OMMethodLink<RDitty> started(this, &RDitty::soundStarted);
    const OMMethodLink<RDitty> ended(this, &RDitty::soundEnded);
    channel.sound->setStartedLink(&started);
    channel.sound->setStoppedLink(&ended);
    channel.sound->setVolume(channel.volume);
    channel.sound->setRepeat(channel.repeat);
}

void RDitty::applyVolume(int32_t volume)
{
    // -1 leaves the volume as it is; other values are clamped, so 150 becomes 100 and -5 becomes
    // 0. Both channels take the value, so a change of channel does not change the loudness.
    if (volume == -1)
        return;
    volume = std::clamp(volume, 0, 100);
    channels_[0].volume = channels_[1].volume = volume;
    if (OMWaveSound* sound = channels_[current_].sound)
        sound->setVolume(volume);
}

void RDitty::freeChannel(Channel& channel)
{
    // The links go first: deleting a playing sound fires its stopped link, which would run
    // soundEnded() in the middle of a request or the destructor. The sound is deleted before the
    // stream it was made from, and the nulls allow a second call.
    if (channel.sound) {
        channel.sound->setStartedLink(nullptr);
        channel.sound->setStoppedLink(nullptr);
    }
    delete channel.sound;
    channel.sound = nullptr;
    delete channel.stream;
    channel.stream = nullptr;
}

bool RDitty::fire(const char* event)
{
    return DispatchGuard<RDitty>::fire(this, event);
}

// ---- the sound's events ----------------------------------------------------------

void RDitty::soundStarted()
{
    fire("start");
}

void RDitty::soundEnded()
{
    bool finishedFired = false;
    if (status_ == kSingle) {
        Channel& channel = channels_[current_];
        // A sound that loops for ever ends only when stopped, and says
        // nothing then.
        if (channel.repeat == -1)
            return;
        // The sound has played all its passes (it repeats itself).
        if (channel.repeat != 1)
            repeatCounter_ = 0;
        channel.repeat = 1;
        // Idle before "finished" is raised, so that a request made by the event's script is not
        // ignored as one made during play.
        status_ = kIdle;
    } else if (status_ == kAlbum) {
        // The sound that has just ended is still in its own callback, so its channel is left alone
        // and the other, older one is freed for the next name. Three names starting in channel 0
        // use 0, 1 and 0.
        current_ ^= 1;
        freeChannel(channels_[current_]);
        if (albumNext_ < albumNames_.size()) {
            const Load load = loadAndPlay(albumNames_[albumNext_++]);
            if (load == Load::gone)
                return;
            // A name that does not start ends the album, and the names after it are not tried.
            if (load != Load::started) {
                status_ = kIdle;
                finishedFired = load == Load::finishedFired;
            }
        } else {
            status_ = kIdle;
        }
    }
    // An album ended by stop() is idle already on entry, passes both branches and still raises
    // "finished" here.
    if (status_ == kIdle && !finishedFired)
        fire("finished");
}
