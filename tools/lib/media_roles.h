#pragma once
// Resource-list lines that generate their data from a role:
//   TYPE ID[-ID2] ROLE [WORD...] [key=value...]
// A range makes one resource per id. The roles:
//   ASEQ  background still once loop slide button key talker marker cell
//         (media_pictures.h); a background brings a QVGB of its id
//   QVGB  demo-palette, demo-palette-2
//   NFNT  font face=NAME px=N reader=older|engine [glyphs=FILE]
//   WAVE  tone [role=effect|speech|music] [ms=N]; speech "TEXT"
//   LIPS, LIP2, LIP3  from-wave [wave=ID] [ao=ID]
// Lines are first read (checked, their ranges spread), then made in three
// rounds: everything but speech and lip sync; speech, once every text is
// known (espeak-ng runs a few at a time); lip sync, once every sound is.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tools/lib/container_writer.h"
#include "tools/lib/media_lettering.h"
#include "tools/lib/media_speech.h"
#include "tools/lib/rle_writer.h"
#include "tools/lib/media_words.h"

namespace tools {

// The face the pictures' texts are drawn in.
inline constexpr const char* kLabelFace = "LiberationSans";

struct RoleRequest {
    std::string type;
    int id = 0;
    RoleWords words;
    // Where files named by the line lie (the list's folder).
    std::string folder;
};

// Every role name, and whether it is one of the type's roles.
const std::vector<std::string>& roleNames();
bool isRoleWord(const std::string& type, const std::string& word);

// One request per id of first to last (1 to 32767) for the role and the
// words after it. False, with the reason in error, for a role the type does
// not have or a parameter the role does not take or out of range.
bool readRoleRequests(const std::string& type, int first, int last, const std::string& role,
                      const std::vector<std::string>& args, const std::string& folder,
                      std::vector<RoleRequest>& requests, std::string& error);

// When the request is made.
enum class RoleRound { Plain, Speech, LipSync };
RoleRound roundOf(const RoleRequest& request);

// The FreeType version and the label face file's SHA-256 ("none" when the
// face is not installed), for the manifest.
struct LabelFaceFacts {
    std::string freeType;
    std::string faceSha256;
};
LabelFaceFacts labelFaceFacts();

// What the demo's media are made with: the label face, speech, the fonts.
class MediaMaker {
public:
    // Null, with the reason, when the label face cannot be found or opened.
    static std::unique_ptr<MediaMaker> create(const SpeechSettings& speech, std::string& error);

    SpeechMaker& speech() { return speech_; }
    // For the manifest: FreeType's version and the label face file's SHA-256.
    const std::string& freeTypeVersion() const { return freeType_; }
    const std::string& labelFaceSha256() const { return faceSha_; }

    // A request of the first or second round (after speech().speak()). The
    // resources it makes (a background's QVGB beside its ASEQ) go to out.
    bool make(const RoleRequest& request, std::vector<ContainerResource>& out, std::string& error);
    // Keeps a request of a later round; its number (from 1) names it.
    size_t defer(RoleRequest request);
    const RoleRequest& deferred(size_t number) const { return deferred_.at(number - 1); }

    // A lip-sync request, with the sounds of the list by id.
    bool makeLipSync(const RoleRequest& request,
                     const std::function<const std::vector<uint8_t>*(int waveId)>& sound,
                     std::vector<ContainerResource>& out, std::string& error);

private:
    MediaMaker(const SpeechSettings& speech, std::string facePath);
    bool makeFont(const RoleRequest& request, std::vector<uint8_t>& out, std::string& error);

    Lettering lettering_;
    // The pixels of the picture drawn last, drawn over by the next.
    RlePicture canvas_;
    SpeechMaker speech_;
    std::string freeType_;
    std::string faceSha_;
    std::map<std::string, std::string> faceFiles_;
    std::vector<RoleRequest> deferred_;
};

} // namespace tools
