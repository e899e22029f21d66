// COMB background screen records from descriptions.
#include "tools/lib/comb_writer.h"

#include "formats/comb.h"
#include "tools/lib/byte_fields.h"
#include "tools/lib/source_lines.h"
#include "tools/lib/text_numbers.h"

namespace tools {

namespace {

constexpr size_t kMaxRecord = 0xFFFF;
constexpr size_t kMaxEntries = 0x7FFF;

// Writes the low 16 bits of v; callers check sizes and counts beforehand so that nothing is cut
// off.
void putWord(std::vector<uint8_t>& out, formats::ByteOrder order, uint32_t v)
{
    order == formats::ByteOrder::Big ? appendBE16(out, v) : appendLE16(out, v);
}

bool parseScene(const SourceLine& line, CombDescription& d, std::string& error)
{
    const auto& w = line.words;
    if (w.size() < 2 || !parseDecimal(w[1], d.sceneID)) {
        error = "scene ID [version N] [order little|big]";
        return false;
    }
    // Options come in pairs of name and value, in any order. A repeated option is accepted and the
    // last one counts.
    for (size_t i = 2; i < w.size(); i += 2) {
        if (i + 1 >= w.size()) {
            error = "'" + w[i] + "' needs a value";
            return false;
        }
        if (w[i] == "version") {
            if (!parseDecimal(w[i + 1], d.version) || d.version < 1 || d.version > 255) {
                error = "the version is 1 to 255 (above 255 reads as the other byte order)";
                return false;
            }
        } else if (w[i] == "order" && (w[i + 1] == "little" || w[i + 1] == "big")) {
            d.order = w[i + 1] == "big" ? formats::ByteOrder::Big : formats::ByteOrder::Little;
        } else {
            error = "unknown scene option '" + w[i] + " " + w[i + 1] + "'";
            return false;
        }
    }
    return true;
}

// The object is built aside and added only when the whole line has been read, so a bad sound
// leaves no half-filled object in the description.
bool parseObject(const SourceLine& line, CombDescription& d, std::string& error)
{
    const auto& w = line.words;
    CombObject o;
    if (w.size() < 6 || !parseDecimal(w[1], o.id) || !parseDecimal(w[2], o.xL) || !parseDecimal(w[3], o.yT) ||
        !parseDecimal(w[4], o.xR) || !parseDecimal(w[5], o.yB)) {
        error = "object ID XL YT XR YB [sound WAVE POSITION]... (16-bit numbers)";
        return false;
    }
    // Each sound takes three words. The length test stands before the two reads in the condition,
    // so a line that ends early is refused without reading past its words.
    for (size_t i = 6; i < w.size(); i += 3) {
        std::pair<int16_t, int16_t> sound;
        if (w[i] != "sound" || i + 2 >= w.size() || !parseDecimal(w[i + 1], sound.first) ||
            !parseDecimal(w[i + 2], sound.second)) {
            error = "expected 'sound WAVE POSITION'";
            return false;
        }
        o.sounds.push_back(sound);
    }
    d.objects.push_back(std::move(o));
    return true;
}

} // namespace

// Works in two passes: the first places every sound table and checks the limits, the second
// writes. The entries come before the tables they point to, so the offsets must be known first.
// Each refusal happens before the first byte, leaving out empty.
bool writeComb(const CombDescription& d, std::vector<uint8_t>& out, std::string& error)
{
    out.clear();
    if (d.objects.size() > kMaxEntries) {
        error = "a record holds at most 32767 objects";
        return false;
    }
    // Starts as the position just after the entries, where the first table goes, and grows with
    // each table until it is the size of the record.
    size_t size = formats::kCombHeaderSize + formats::kCombEntrySize * d.objects.size();
    std::vector<size_t> tables;
    for (const CombObject& o : d.objects) {
        if (o.sounds.size() > kMaxEntries) {
            error = "a sound table holds at most 32767 sounds";
            return false;
        }
        // Offsets count from the start of the record. 0 marks an object without sounds and cannot
        // be a real table, as the header lies there. A table of three sounds takes 2 + 4 * 3 = 14
        // bytes, so the next one starts 14 bytes later.
        tables.push_back(o.sounds.empty() ? 0 : size);
        if (!o.sounds.empty())
            size += 2 + 4 * o.sounds.size();
    }
    // Once this passes, every table offset fits its 16-bit field.
    if (size > kMaxRecord) {
        error = "the record passes 65535 bytes";
        return false;
    }
    putWord(out, d.order, d.version);
    putWord(out, d.order, uint16_t(d.sceneID));
    putWord(out, d.order, uint32_t(d.objects.size()));
    for (size_t i = 0; i < d.objects.size(); ++i) {
        const CombObject& o = d.objects[i];
        for (int16_t v : {o.id, o.xL, o.yT, o.xR, o.yB})
            putWord(out, d.order, uint16_t(v));
        putWord(out, d.order, uint32_t(tables[i]));
    }
    // Must visit the objects in the same order and skip the same ones as the first pass, or the
    // offsets already written would point at the wrong tables.
    for (const CombObject& o : d.objects) {
        if (o.sounds.empty())
            continue;
        putWord(out, d.order, uint32_t(o.sounds.size()));
        for (const auto& [wave, position] : o.sounds) {
            putWord(out, d.order, uint16_t(wave));
            putWord(out, d.order, uint16_t(position));
        }
    }
    return true;
}

bool parseCombDescription(std::string_view text, CombDescription& description, int& errorLine,
                          std::string& error)
{
    description = CombDescription();
    std::vector<SourceLine> lines;
    if (!readSourceLines(text, Comments::FromHash, lines, errorLine, error))
        return false;
    bool scene = false;
    for (const SourceLine& line : lines) {
        // Set before the line is parsed, so each failure in the loop reports its own line.
        errorLine = line.number;
        const std::string& word = line.words[0];
        bool ok = false;
        // The scene line has to come first and may come once. The flag separates a second scene
        // line and an early object from unknown words, giving each its own message.
        if (word == "scene" && !scene) {
            ok = parseScene(line, description, error);
            scene = true;
        } else if (word == "scene") {
            error = "a second scene line";
        } else if (word == "object" && scene) {
            ok = parseObject(line, description, error);
        } else if (word == "object") {
            error = "an object before the scene line";
        } else {
            error = "unknown statement '" + word + "'";
        }
        if (!ok)
            return false;
    }
    // What follows concerns the text as a whole, so the last line's number is dropped; it is also
    // 0 on success.
    errorLine = 0;
    if (!scene) {
        error = "no scene line";
        return false;
    }
    return true;
}

} // namespace tools
