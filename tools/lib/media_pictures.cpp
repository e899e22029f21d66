/*
 * Turns a picture role and its key=value words into an encoded ASEQ block. A table gives each role
 * its defaults and limits; pictureDefaults copies them into a PictureParams, applyPictureParams
 * overwrites what the words name, and makePicture builds the sequences, checks their frame
 * numbers, then draws and encodes the cels one at a time. The defaults have to come first, because
 * an absent word leaves its field as it was.
 */
#include "tools/lib/media_pictures.h"

#include "tools/lib/media_cel.h"
#include "tools/lib/media_palette.h"
#include "tools/lib/media_words.h"

#include <algorithm>
#include <sstream>

namespace tools {

namespace {

constexpr int kMaxWidth = 640;
constexpr int kMaxHeight = 480;

struct RoleFacts {
    const char* name;
    PictureRole role;
    int width;
    int height;
    int frames;
    // The range frames= may take. Talker's 10 to 10 fixes its count, and key starts at 2 because
    // its sequence comes to rest on cel 1.
    int minFrames;
    int maxFrames;
    int fill;    // light colours of the demo palettes
    int border;  // dark ones
    CelShape shape;
};

// Indices 16 to 245, which a palette sets in every screen mode of the
// older library.
constexpr RoleFacts kRoles[] = {
    {"background", PictureRole::Background, 640, 480, 1, 1, 1, 40, 62, CelShape::Box},
    {"still", PictureRole::Still, 120, 90, 1, 1, 255, 48, 22, CelShape::Box},
    {"once", PictureRole::Once, 120, 90, 4, 1, 255, 56, 72, CelShape::Box},
    {"loop", PictureRole::Loop, 120, 90, 4, 1, 255, 64, 95, CelShape::Box},
    {"slide", PictureRole::Slide, 640, 480, 1, 1, 255, 80, 182, CelShape::Box},
    {"button", PictureRole::Button, 120, 40, 4, 1, 4, 88, 223, CelShape::Box},
    {"key", PictureRole::Key, 64, 64, 4, 2, 255, 104, 232, CelShape::Box},
    {"talker", PictureRole::Talker, 120, 120, 10, 10, 10, 112, 224, CelShape::Face},
    {"marker", PictureRole::Marker, 32, 32, 1, 1, 255, 120, 62, CelShape::Disc},
    {"cell", PictureRole::Cell, 64, 48, 1, 1, 255, 128, 22, CelShape::Box},
    {"outline", PictureRole::Outline, 420, 350, 8, 1, 255, 136, 224, CelShape::Outline},
};

// Each PictureRole has a row in the table, so the fallback to the first row serves only a value
// outside the enumeration. A new role needs its row here, or it silently behaves as a background.
const RoleFacts& factsOf(PictureRole role)
{
    for (const RoleFacts& f : kRoles)
        if (f.role == role)
            return f;
    return kRoles[0];
}

AseqStepRecord frame(int cel)
{
    return {0, 0, int16_t(cel), 0};
}

// A control code sits in the same field as a frame number and is told apart only by being
// negative; the two helpers differ in name to show which is meant.
AseqStepRecord code(int value)
{
    return {0, 0, int16_t(value), 0};
}

void addCels(std::vector<AseqStepRecord>& steps, int from, int count)
{
    for (int cel = from; cel < count; ++cel)
        steps.push_back(frame(cel));
}

// An absent key counts as success and leaves value alone, which is how the role's default
// survives. value is written only after the text has passed the range check.
bool number(const std::map<std::string, std::string>& params, const char* key, long low, long high, int& value,
            std::string& error)
{
    const auto it = params.find(key);
    if (it == params.end())
        return true;
    long v = 0;
    if (!parseBoundedInt(it->second, low, high, v)) {
        error = std::string(key) + "= takes " + std::to_string(low) + " to " + std::to_string(high) + ", not \"" +
                it->second + "\"";
        return false;
    }
    value = int(v);
    return true;
}

} // namespace

// role is set only on a match; after false it still holds whatever the caller had in it.
bool pictureRoleOf(const std::string& name, PictureRole& role)
{
    for (const RoleFacts& f : kRoles) {
        if (name == f.name) {
            role = f.role;
            return true;
        }
    }
    return false;
}

PictureParams pictureDefaults(PictureRole role)
{
    const RoleFacts& f = factsOf(role);
    PictureParams p;
    p.width = f.width;
    p.height = f.height;
    p.frames = f.frames;
    p.label = f.name;
    p.fill = f.fill;
    p.ink = kInkIndex;
    return p;
}

// Unknown keys are refused before anything is applied, but the values go into p one after another,
// so after a later failure p may be partly changed and should be dropped.
bool applyPictureParams(PictureRole role, const std::map<std::string, std::string>& params, PictureParams& p,
                        std::string& error)
{
    const RoleFacts& f = factsOf(role);
    for (const auto& [key, value] : params) {
        bool known = false;
        for (const char* k : kPictureParamKeys)
            known = known || key == k;
        if (!known || (key == "palette" && role != PictureRole::Background)) {
            error = std::string("role ") + f.name + " takes no parameter " + key;
            return false;
        }
    }
    if (!number(params, "w", 1, kMaxWidth, p.width, error) || !number(params, "h", 1, kMaxHeight, p.height, error) ||
        !number(params, "frames", f.minFrames, f.maxFrames, p.frames, error) ||
        !number(params, "fps", 1, 254, p.fps, error) || !number(params, "colour", 0, 255, p.fill, error) || !number(params, "ink", 0, 255, p.ink, error) ||
        !number(params, "palette", 1, 3, p.palette, error) || !number(params, "group", 1, 255, p.group, error) || !number(params, "x", 0, 4095, p.x, error) ||
        !number(params, "y", 0, 4095, p.y, error))
        return false;
    if (const auto it = params.find("label"); it != params.end())
        p.label = it->second;
    if (const auto it = params.find("labels"); it != params.end()) {
        p.labels.clear();
        std::stringstream items(it->second);
        for (std::string item; std::getline(items, item, ',');)
            p.labels.push_back(item);
        // getline yields no item after a final comma, so the empty last label is added by hand:
        // "A,B," names three cels, the third with no text.
        if (!it->second.empty() && it->second.back() == ',')
            p.labels.emplace_back();
        // p.frames already holds the value of frames= here, since the numbers are read above.
        // makePicture indexes labels by cel and relies on this equality; an empty labels= names 0
        // cels and is refused.
        if (int(p.labels.size()) != p.frames) {
            error = "labels= names " + std::to_string(p.labels.size()) + " cels of " + std::to_string(p.frames);
            return false;
        }
    }
    if (const auto it = params.find("order"); it != params.end()) {
        if (it->second != "big" && it->second != "little") {
            error = "order= takes big or little, not \"" + it->second + "\"";
            return false;
        }
        p.order = it->second == "big" ? formats::ByteOrder::Big : formats::ByteOrder::Little;
    }
    if (const auto it = params.find("steps"); it != params.end()) {
        // Parsed into a local list so that a bad steps= leaves p.steps as it was.
        std::vector<AseqStepRecord> steps;
        if (!parseSteps(it->second, steps, error))
            return false;
        p.steps = std::move(steps);
    }
    return true;
}

bool parseSteps(const std::string& text, std::vector<AseqStepRecord>& steps, std::string& error)
{
    steps.clear();
    std::stringstream items(text);
    for (std::string item; std::getline(items, item, ',');) {
        std::vector<std::string> fields;
        std::stringstream parts(item);
        for (std::string field; std::getline(parts, field, ':');)
            fields.push_back(field);
        // Without this, "3:" would split into the single field "3" and pass as a plain value. The
        // added empty field makes two, a count that is refused.
        if (!item.empty() && item.back() == ':')
            fields.push_back("");
        long v[4] = {0, 0, 0, 0};
        // Two fields would be a DX without its DY, so only one, three or four are accepted. Fields
        // left out stay 0.
        bool ok = fields.size() == 1 || fields.size() == 3 || fields.size() == 4;
        for (size_t i = 0; ok && i < fields.size(); ++i)
            ok = parseBoundedInt(fields[i], -32768, 32767, v[i]);
        if (!ok) {
            error = "steps=: \"" + item + "\" is not VALUE[:DX:DY[:PAD]]";
            return false;
        }
        // The text gives the value first but the record holds it third: "7:2:-3" becomes {2, -3,
        // 7, 0}.
        steps.push_back({int16_t(v[1]), int16_t(v[2]), int16_t(v[0]), int16_t(v[3])});
    }
    // A trailing comma produces no item in the loop, so it is looked for in the text itself. The
    // empty test comes first because back() needs a non-empty string.
    if (steps.empty() || text.back() == ',') {
        error = "steps=: a record is missing";
        return false;
    }
    return true;
}

std::vector<std::vector<AseqStepRecord>> pictureSequences(PictureRole role, const PictureParams& p)
{
    std::vector<std::vector<AseqStepRecord>> sequences;
    const int n = p.frames;
    // Given steps replace the role's behaviour altogether, even for a still, which then has one
    // sequence instead of one per cel.
    if (p.steps) {
        sequences.push_back(*p.steps);
    } else if (role == PictureRole::Still) {
        for (int cel = 0; cel < n; ++cel)
            sequences.push_back({code(-4), frame(cel)});
    } else {
        std::vector<AseqStepRecord> steps;
        switch (role) {
        case PictureRole::Once:
        case PictureRole::Slide:
            addCels(steps, 0, n);
            break;
        case PictureRole::Loop:
            addCels(steps, 0, n);
            steps.push_back(code(-2));
            break;
        case PictureRole::Key:
            addCels(steps, 0, n);
            steps.push_back(code(-4));
            steps.push_back(frame(1));
            break;
        default:
            steps.push_back(code(-4));
            addCels(steps, 0, n);
            break;
        }
        sequences.push_back(std::move(steps));
    }
    for (std::vector<AseqStepRecord>& steps : sequences) {
        // An end record anywhere in the sequence counts, so given steps that stop early are not
        // extended. Other codes do not count: "0,-2" becomes 0, -2, -1.
        bool ended = false;
        for (const AseqStepRecord& s : steps)
            ended = ended || s.frame == -1;
        if (!ended)
            steps.push_back(code(-1));
    }
    return sequences;
}

bool makePicture(PictureRole role, int id, const PictureParams& p, Lettering& lettering, std::vector<uint8_t>& out,
                 std::string& error)
{
    RlePicture canvas;
    return makePicture(role, id, p, lettering, canvas, out, error);
}

bool makePicture(PictureRole role, int id, const PictureParams& p, Lettering& lettering, RlePicture& canvas,
                 std::vector<uint8_t>& out, std::string& error)
{
    const RoleFacts& f = factsOf(role);
    AseqDescription d;
    d.order = p.order;
    // Byte 4 is the rate; byte 5, the engine's byte-order flag, is set only
    // in the big-endian form.
    d.framesPerSecond = int16_t(p.order == formats::ByteOrder::Big ? (p.fps << 8 | 1) : p.fps);
    // The low bytes of x and y come first, then their upper four bits share the third byte, x in
    // the low half. x 300 (0x12C) and y 520 (0x208) give 0x2C, 0x08, 0x21. The limit of 4095 on x=
    // and y= is what fits these 12 bits.
    d.slot0 = {uint8_t(p.x), uint8_t(p.y), uint8_t((p.x >> 8 & 0x0F) | (p.y >> 8 & 0x0F) << 4), 0};
    d.sequences = pictureSequences(role, p);
    for (const std::vector<AseqStepRecord>& steps : d.sequences) {
        for (const AseqStepRecord& s : steps) {
            // Only the upper bound is tested, since values below 0 are control codes. This runs
            // before any cel is drawn, so a wrong step costs no drawing.
            if (s.frame >= p.frames) {
                error = "steps= names frame " + std::to_string(s.frame) + " of " + std::to_string(p.frames) +
                        " (frames are 0 to " + std::to_string(p.frames - 1) + ")";
                return false;
            }
        }
    }
    // Fill and ink can be changed by the words, while shape and border belong to the role.
    const CelStyle style{f.shape, p.fill, f.border, p.ink};
    // Each cel drawn on the canvas in turn; only the encoded cels are kept.
    std::vector<std::vector<uint8_t>> cels(size_t(std::max(p.frames, 0)));
    for (int cel = 0; cel < p.frames; ++cel) {
        const std::string& label = p.labels.empty() ? p.label : p.labels[size_t(cel)];
        if (!drawCel({p.width, p.height, cel, id, label, p.group}, style, lettering, canvas, error) ||
            !writeRleCel(canvas, cels[size_t(cel)], error))
            return false;
    }
    return writeAseqCels(d, cels, out, error);
}

} // namespace tools
