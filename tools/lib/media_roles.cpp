/*
 * Checks the role words of a resource list and makes the resources they ask for. readRoleRequests
 * checks the words and expands an id range into one request per id; roundOf sorts requests into
 * rounds, and a MediaMaker from create turns them into container resources. make handles
 * everything but the lip-sync types. Those go through makeLipSync, which needs the finished WAVE
 * bytes from its callback, so the sounds have to be made before it.
 */
#include "tools/lib/media_roles.h"

#include "host/drawing/mono_face.h"
#include "tools/lib/file_bytes.h"
#include "tools/lib/media_font.h"
#include "tools/lib/media_lips.h"
#include "tools/lib/media_palette.h"
#include "tools/lib/media_pictures.h"
#include "tools/lib/media_tone.h"
#include "tools/lib/sha256.h"

#include <set>

namespace tools {

namespace {

constexpr long kMaxId = 32767;
constexpr long kMaxSoundMs = 300000;

bool isLipsType(const std::string& type)
{
    return type == "LIPS" || type == "LIP2" || type == "LIP3";
}

// The number of words without a key has to match exactly. For a role that takes none, a mismatch
// means at least one is there, so front() can be quoted in the message.
bool onlyKeys(const RoleWords& w, std::set<std::string> keys, size_t positional, std::string& error)
{
    for (const auto& [key, value] : w.params) {
        if (!keys.count(key)) {
            error = "role " + w.role + " takes no parameter " + key;
            return false;
        }
    }
    if (w.positional.size() != positional) {
        error = positional == 0 ? "role " + w.role + " takes no word \"" + w.positional.front() + "\""
                                : "role " + w.role + " takes one quoted text";
        return false;
    }
    return true;
}

// An absent key succeeds and leaves value untouched, so callers put the default in value first.
// checkWords passes a throwaway variable to test the range only; the making code passes the one it
// goes on to use.
bool paramInt(const RoleWords& w, const char* key, long low, long high, long& value, std::string& error)
{
    const auto it = w.params.find(key);
    if (it == w.params.end())
        return true;
    if (!parseBoundedInt(it->second, low, high, value)) {
        error = std::string(key) + "= takes " + std::to_string(low) + " to " + std::to_string(high) + ", not \"" +
                it->second + "\"";
        return false;
    }
    return true;
}

bool paramChoice(const RoleWords& w, const char* key, std::set<std::string> choices, std::string& error)
{
    const auto it = w.params.find(key);
    if (it == w.params.end() || choices.count(it->second))
        return true;
    std::string list;
    // The set is sorted, so the message lists the choices alphabetically, such as
    // effect|music|speech.
    for (const std::string& c : choices)
        list += (list.empty() ? "" : "|") + c;
    error = std::string(key) + "= takes " + list + ", not \"" + it->second + "\"";
    return false;
}

std::string param(const RoleWords& w, const std::string& key, const std::string& fallback = "")
{
    const auto it = w.params.find(key);
    return it == w.params.end() ? fallback : it->second;
}

// Checks what can be checked before anything is made.
bool checkWords(const std::string& type, const RoleWords& w, std::string& error)
{
    if (type == "ASEQ") {
        PictureRole role;
        // The result can be ignored because readRoleRequests has already passed the word through
        // isRoleWord, so role is set.
        pictureRoleOf(w.role, role);
        // These parameters are a trial copy, filled only to report bad values early. make starts
        // from the defaults again and applies the same words.
        PictureParams p = pictureDefaults(role);
        return onlyKeys(w, {kPictureParamKeys.begin(), kPictureParamKeys.end()}, 0, error) &&
               applyPictureParams(role, w.params, p, error);
    }
    if (type == "QVGB")
        return onlyKeys(w, {}, 0, error);
    if (type == "NFNT") {
        long px = 0;
        if (!onlyKeys(w, {"face", "px", "reader", "glyphs"}, 0, error) ||
            !paramInt(w, "px", kMinFontPx, kMaxFontPx, px, error) ||
            !paramChoice(w, "reader", {"older", "engine"}, error))
            return false;
        // paramInt and paramChoice accept an absent key, so the required ones are looked for
        // separately. glyphs= stays optional.
        for (const char* key : {"face", "px", "reader"}) {
            if (!w.params.count(key)) {
                error = std::string("role font needs ") + key + "=";
                return false;
            }
        }
        return true;
    }
    // Tone is handled before the general WAVE case below, which serves speech and demands exactly
    // one text and no keys.
    if (type == "WAVE" && w.role == "tone") {
        long ms = 0;
        return onlyKeys(w, {"role", "ms"}, 0, error) &&
               paramChoice(w, "role", {"effect", "speech", "music"}, error) &&
               paramInt(w, "ms", 1, kMaxSoundMs, ms, error);
    }
    if (type == "WAVE")
        return onlyKeys(w, {}, 1, error);
    // Only the lip-sync types get this far, since isRoleWord refuses every other type. The limit
    // on ao= matches the 16-bit cast in makeLipSync.
    long id = 0;
    return onlyKeys(w, {"wave", "ao"}, 0, error) && paramInt(w, "wave", 1, kMaxId, id, error) &&
           paramInt(w, "ao", 0, 65535, id, error);
}

} // namespace

// A hand-kept list: the picture names repeat the role table of media_pictures.cpp and the others
// repeat isRoleWord, so a new role has to be added here as well.
const std::vector<std::string>& roleNames()
{
    static const std::vector<std::string> names = {
        "background", "still", "once", "loop", "slide", "button", "key", "talker", "marker", "cell", "outline",
        "demo-palette", "demo-palette-2", "font", "tone", "speech", "from-wave"};
    return names;
}

// The type decides which words count, so a valid role under the wrong type is refused: "font"
// passes for NFNT but not for ASEQ.
bool isRoleWord(const std::string& type, const std::string& word)
{
    PictureRole role;
    if (type == "ASEQ")
        return pictureRoleOf(word, role);
    if (type == "QVGB")
        return word == "demo-palette" || word == "demo-palette-2";
    if (type == "NFNT")
        return word == "font";
    if (type == "WAVE")
        return word == "tone" || word == "speech";
    return isLipsType(type) && word == "from-wave";
}

bool readRoleRequests(const std::string& type, int first, int last, const std::string& role,
                      const std::vector<std::string>& args, const std::string& folder,
                      std::vector<RoleRequest>& requests, std::string& error)
{
    if (!isRoleWord(type, role)) {
        error = "no role " + role + " for " + type;
        return false;
    }
    // The upper limit keeps each id within the 16 bits that make and makeLipSync cast it to.
    if (first < 1 || last > kMaxId || last < first) {
        error = "ids are 1 to 32767, the second not below the first";
        return false;
    }
    RoleWords words;
    if (!roleWordsOf(role, args, words, error) || !checkWords(type, words, error))
        return false;
    // Requests are added only after all checks, so a failure leaves the list as it was. Ids 5 to 7
    // give three requests with the same words.
    for (int id = first; id <= last; ++id)
        requests.push_back({type, id, words, folder});
    return true;
}

RoleRound roundOf(const RoleRequest& request)
{
    if (isLipsType(request.type))
        return RoleRound::LipSync;
    return request.type == "WAVE" && request.words.role == "speech" ? RoleRound::Speech : RoleRound::Plain;
}

LabelFaceFacts labelFaceFacts()
{
    LabelFaceFacts facts{host::freeTypeVersion(), "none"};
    std::vector<uint8_t> bytes;
    // When the face is not found or its file cannot be read, the hash stays "none" and no error is
    // raised, unlike in create, which fails.
    if (const std::optional<std::string> face = host::fontFileOf(kLabelFace); face && readFileBytes(*face, bytes))
        facts.faceSha256 = sha256Hex(bytes.data(), bytes.size());
    return facts;
}

// Returns the number of requests now waiting, this one included, so the first call on an empty
// list gives 1.
size_t MediaMaker::defer(RoleRequest request)
{
    deferred_.push_back(std::move(request));
    return deferred_.size();
}

MediaMaker::MediaMaker(const SpeechSettings& speech, std::string facePath)
    : lettering_(std::move(facePath)), speech_(speech), freeType_(host::freeTypeVersion())
{
}

std::unique_ptr<MediaMaker> MediaMaker::create(const SpeechSettings& speech, std::string& error)
{
    const std::optional<std::string> face = host::fontFileOf(kLabelFace);
    std::vector<uint8_t> bytes;
    if (!face || !readFileBytes(*face, bytes)) {
        error = std::string("the face ") + kLabelFace + " is not installed (package fonts-liberation)";
        return nullptr;
    }
    std::unique_ptr<MediaMaker> maker(new MediaMaker(speech, *face));
    // Opening one size now makes a face that cannot be used fail here, before any picture is
    // begun.
    if (!maker->lettering_.ready(12, error))
        return nullptr;
    maker->faceSha_ = sha256Hex(bytes.data(), bytes.size());
    // Entered in advance so that a font role naming this same face needs no second search.
    maker->faceFiles_[kLabelFace] = *face;
    return maker;
}

bool MediaMaker::makeFont(const RoleRequest& r, std::vector<uint8_t>& out, std::string& error)
{
    const std::string face = param(r.words, "face");
    // Found files are remembered by face name for the maker's lifetime. A failed search is not, so
    // it is repeated on the next request.
    auto known = faceFiles_.find(face);
    if (known == faceFiles_.end()) {
        const std::optional<std::string> file = host::fontFileOf(face);
        if (!file) {
            error = "no installed face is named " + face;
            return false;
        }
        known = faceFiles_.emplace(face, *file).first;
    }
    std::map<int, NfntGlyph> extra;
    if (const std::string glyphs = param(r.words, "glyphs"); !glyphs.empty()) {
        // A relative path is taken from the request's folder: glyphs=marks.txt with folder demo
        // reads demo/marks.txt. An absolute path, or an empty folder, leaves it as written.
        const std::string path = glyphs[0] == '/' || r.folder.empty() ? glyphs : r.folder + "/" + glyphs;
        std::vector<uint8_t> bytes;
        if (!readFileBytes(path, bytes)) {
            error = "the glyph file " + glyphs + " cannot be read";
            return false;
        }
        if (!parseGlyphFile(std::string(bytes.begin(), bytes.end()), extra, error)) {
            error = glyphs + ":" + error;
            return false;
        }
    }
    long px = 0;
    // The result is not looked at because checkWords has already required px= and tested its
    // range. A request built without that check would bypass this guarantee.
    parseBoundedInt(param(r.words, "px"), kMinFontPx, kMaxFontPx, px);
    const FontReader reader = param(r.words, "reader") == "older" ? FontReader::Older : FontReader::Engine;
    // The qualifier is needed: inside the class, the plain name would find this method and not the
    // free function.
    return tools::makeFont(known->second, int(px), reader, extra, out, error);
}

bool MediaMaker::make(const RoleRequest& r, std::vector<ContainerResource>& out, std::string& error)
{
    const uint16_t id = uint16_t(r.id);
    std::vector<uint8_t> data;
    if (r.type == "ASEQ") {
        PictureRole role;
        pictureRoleOf(r.words.role, role);
        PictureParams p = pictureDefaults(role);
        if (!applyPictureParams(role, r.words.params, p, error) ||
            !makePicture(role, r.id, p, lettering_, canvas_, data, error))
            return false;
        out.push_back({"ASEQ", id, "", std::move(data)});
        // A background brings its palette along as a second resource with the same id, so one
        // request can add two entries to out.
        if (role == PictureRole::Background)
            out.push_back({"QVGB", id, "", writeQvgb(demoPalette(p.palette))});
        return true;
    }
    if (r.type == "QVGB") {
        out.push_back({"QVGB", id, "", writeQvgb(demoPalette(r.words.role == "demo-palette-2" ? 2 : 1))});
        return true;
    }
    if (r.type == "NFNT") {
        if (!makeFont(r, data, error))
            return false;
        out.push_back({"NFNT", id, "", std::move(data)});
        return true;
    }
    if (r.type == "WAVE" && r.words.role == "tone") {
        const std::string role = param(r.words, "role", "effect");
        // The tone's role sets the default length, and ms= then replaces it if given. checkWords
        // has tested the range, so the result is not looked at.
        long ms = toneLengthMs(role == "music"    ? ToneRole::Music
                               : role == "speech" ? ToneRole::Speech
                                                  : ToneRole::Effect);
        paramInt(r.words, "ms", 1, kMaxSoundMs, ms, error);
        out.push_back({"WAVE", id, "", demoWave(toneSamples(r.id, int(ms)))});
        return true;
    }
    if (r.type == "WAVE") {
        // front() relies on checkWords having demanded exactly one text for speech.
        out.push_back({"WAVE", id, "", demoWave(speech_.samples(r.words.positional.front(), r.id))});
        return true;
    }
    error = "role " + r.words.role + " is made with the lip-sync round";
    return false;
}

bool MediaMaker::makeLipSync(const RoleRequest& r, const std::function<const std::vector<uint8_t>*(int waveId)>& sound,
                             std::vector<ContainerResource>& out, std::string& error)
{
    // Both numbers default to the request's own id: id 40 without wave= or ao= uses WAVE 40 and
    // writes 40 as the aoID.
    long waveId = r.id;
    long ao = r.id;
    paramInt(r.words, "wave", 1, kMaxId, waveId, error);
    paramInt(r.words, "ao", 0, 65535, ao, error);
    // The callback returns null when it has no such sound, which is reported as an error naming
    // the wave's id.
    const std::vector<uint8_t>* wave = sound(int(waveId));
    if (!wave) {
        error = "from-wave: the list has no WAVE " + std::to_string(waveId);
        return false;
    }
    LipsTrack track;
    if (!lipsOfWave(*wave, uint16_t(ao), track, error)) {
        // The reason from lipsOfWave is kept at the end, with the wave's id put in front.
        error = "from-wave: WAVE " + std::to_string(waveId) + ": " + error;
        return false;
    }
    out.push_back({r.type, uint16_t(r.id), "", writeLips(track)});
    return true;
}

} // namespace tools
