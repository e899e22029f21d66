/*
 * Resource lists become bytes in two stages. Reading a list walks it and its includes depth first
 * into one flat vector, taking '@' lines from files through the writers and the other lines
 * through the role table. Resources that have to wait carry a deferred request instead of data,
 * and finish() fills them in afterwards: speech across all lists first, then lip sync, which needs
 * the finished sounds. Both stages work on the same stored vectors, so the data of a deferred
 * resource may be used only once finish() has succeeded.
 */
#include "tools/lib/demo/demo_list.h"

#include "formats/nc1.h"
#include "tools/lib/aseq_writer.h"
#include "tools/lib/comb_writer.h"
#include "tools/lib/container_writer.h"
#include "tools/lib/cursor_writer.h"
#include "tools/lib/demo/demo_roles.h"
#include "tools/lib/demo/demo_tree.h"
#include "tools/lib/file_bytes.h"
#include "tools/lib/lips_writer.h"
#include "tools/lib/nc1_packer.h"
#include "tools/lib/qvgb_writer.h"
#include "tools/lib/source_lines.h"
#include "tools/lib/text_numbers.h"
#include "tools/lib/windows_text.h"

#include <algorithm>
#include <filesystem>

namespace demo {

namespace {

// parseIds reads into uint16_t, which could hold up to 65535, so the upper half has to be refused
// by this limit.
constexpr uint16_t kMaxId = 32767;

std::string folderOf(const std::string& path)
{
    return std::filesystem::path(path).parent_path().string();
}

// The normal form matters because the results are compared as strings, by the cache in read() and
// the include check in readInto: "a/x/../b.list" and "a/b.list" must come out equal. It works on
// the text alone and does not resolve symbolic links.
std::string joined(const std::string& folder, const std::string& name)
{
    return (std::filesystem::path(folder) / name).lexically_normal().string();
}

bool validType(const std::string& type)
{
    if (tools::standardTypeNumber(type) != 0)
        return true;
    if (type.size() < 3 || type.size() > 4)
        return false;
    // Printable ASCII only, 32 to 126; bytes from 128 up fail one of the two bounds whether char
    // is signed or not.
    return std::all_of(type.begin(), type.end(), [](char c) { return c >= 32 && c < 127; });
}

// "ID" or "ID-ID2".
bool parseIds(const std::string& word, uint16_t& first, uint16_t& last)
{
    // The search starts at the second character, so a leading minus is not taken for the range
    // sign. "10-12" splits at 2 into 10 and 12; without a dash the position is npos and substr(0,
    // npos) is the whole word.
    const size_t dash = word.find('-', 1);
    if (!tools::parseDecimal(word.substr(0, dash), first))
        return false;
    last = first;
    if (dash != std::string::npos && !tools::parseDecimal(word.substr(dash + 1), last))
        return false;
    // Refuses id 0 and reversed ranges such as 12-10; a single id passes as a range of one.
    return first >= 1 && last <= kMaxId && first <= last;
}

std::string text(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// "line N: reason" from the ASEQ description reader as "FILE:N: reason".
std::string aseqError(const std::string& file, const std::string& error)
{
    int line = 0;
    const size_t colon = error.find(": ");
    if (error.rfind("line ", 0) == 0 && colon != std::string::npos &&
        tools::parseDecimal(error.substr(5, colon - 5), line))
        return sourceError(file, line, error.substr(colon + 2));
    return sourceError(file, 0, error);
}

// A lip-sync track from its cels, written as words (-32768 to 32767) on
// any number of lines; its aoID is the resource's number.
bool lipsResource(const std::string& source, ListResource& r, int& line, std::string& reason)
{
    std::vector<tools::SourceLine> lines;
    if (!tools::readSourceLines(source, tools::Comments::FromHash, lines, line, reason))
        return false;
    tools::LipsTrack track;
    track.aoID = r.id;
    for (const tools::SourceLine& l : lines) {
        for (const std::string& word : l.words) {
            // Parsed wider than a cel, so that a value like 40000 is seen and refused here instead
            // of wrapping in the int16_t cast below.
            int32_t cel = 0;
            if (!tools::parseDecimal(word, cel) || cel < -32768 || cel > 32767) {
                line = l.number;
                reason = "a cel is a number from -32768 to 32767, not \"" + word + "\"";
                return false;
            }
            track.cels.push_back(int16_t(cel));
        }
    }
    if (track.cels.empty()) {
        reason = "a lip-sync track needs at least one cel";
        return false;
    }
    r.data = tools::writeLips(track);
    return true;
}

// A resource from a file beside the list, made by the writer its ending
// names. Errors in the file name the file and its line.
bool fileResource(const std::string& path, ListResource& r, std::string& listReason, std::string& error)
{
    // Failures go out by one of two ways: an unreadable file sets listReason, which the caller
    // reports at the list's own line, while a fault inside the file sets error complete with that
    // file's name. The caller tells them apart by listReason being empty.
    std::vector<uint8_t> bytes;
    if (!tools::readFileBytes(path, bytes)) {
        listReason = "cannot read " + path;
        return false;
    }
    std::string ending = foldCase(std::filesystem::path(path).extension().string());
    int line = 0;
    std::string reason;
    if (ending == ".comb") {
        r.role = "comb";
        tools::CombDescription comb;
        if (!tools::parseCombDescription(text(bytes), comb, line, reason) || !tools::writeComb(comb, r.data, reason)) {
            error = sourceError(path, line, reason);
            return false;
        }
    } else if (ending == ".txt") {
        r.role = "text";
        const std::string t = tools::textResource(text(bytes));
        r.data.assign(t.begin(), t.end());
    } else if (ending == ".anim") {
        r.role = "anim";
        tools::AseqDescription aseq;
        if (!tools::parseAseqDescription(text(bytes), aseq, reason)) {
            error = aseqError(path, reason);
            return false;
        }
        if (!tools::writeAseq(aseq, r.data, reason)) {
            // The writer gives no line, so 0 makes the message name only the file.
            error = sourceError(path, 0, reason);
            return false;
        }
    } else if (ending == ".pal") {
        r.role = "pal";
        tools::Palette palette;
        if (!tools::parsePaletteText(text(bytes), palette, line, reason)) {
            error = sourceError(path, line, reason);
            return false;
        }
        r.data = tools::writeQvgb(palette);
    } else if (ending == ".cursor") {
        r.role = "cursor";
        tools::CursorDescription cursor;
        if (!tools::parseCursorDescription(text(bytes), cursor, line, reason) ||
            !tools::writeCursor(cursor, r.data, reason)) {
            error = sourceError(path, line, reason);
            return false;
        }
    } else if (ending == ".lips") {
        r.role = "lips";
        if (!lipsResource(text(bytes), r, line, reason)) {
            error = sourceError(path, line, reason);
            return false;
        }
    } else {
        // Any other ending means the bytes are taken as they are.
        r.role = "file";
        r.data = std::move(bytes);
    }
    return true;
}

} // namespace

std::string sourceError(const std::string& file, int line, const std::string& reason)
{
    // A line of 0 stands for "no particular line": "a.list:7: reason" against "a.list: reason".
    return line > 0 ? file + ":" + std::to_string(line) + ": " + reason : file + ": " + reason;
}

ListReader::ListReader(std::string sources, std::map<std::string, std::string> settings,
                       tools::SpeechSettings speech)
    : sources_(std::move(sources)), settings_(std::move(settings)), speech_(std::move(speech))
{
}

ListReader::~ListReader() = default;

bool ListReader::startMedia(std::string& error)
{
    // The mode has to be settled before create(), which takes speech_. Without a "speech" setting
    // the mode given to the constructor stays.
    if (const auto mode = settings_.find("speech"); mode != settings_.end() &&
                                                   !tools::speechModeOf(mode->second, speech_.mode)) {
        error = "speech=" + mode->second + " is not tone, espeak or auto";
        return false;
    }
    media_ = tools::MediaMaker::create(speech_, error);
    return media_ != nullptr;
}

bool ListReader::finish(std::string& error, const std::function<void(const std::string&)>& note,
                        const std::function<void(size_t made, size_t total)>& progress)
{
    // Deferred resources come only from roles, and readInto starts the media before the first role
    // runs, so no media means nothing waits.
    if (!media_)
        return true;
    // Pointers into the vectors of read_. They hold through finish() because it changes elements
    // but never adds or removes any. Speech is gathered over all lists, so the speaker gets it as
    // one batch.
    std::vector<ListResource*> speech;
    for (auto& [path, list] : read_)
        for (ListResource& r : list)
            if (r.deferred && tools::roundOf(media_->deferred(r.deferred)) == tools::RoleRound::Speech)
                speech.push_back(&r);
    // Each deferred request makes one resource, packed when its line says so.
    auto store = [](ListResource& r, std::vector<tools::ContainerResource>& made) {
        r.data = r.role.find("+nc1") != std::string::npos ? tools::packNC1(made.front().data)
                                                          : std::move(made.front().data);
        // Zero marks the resource as made; the lip-sync pass below relies on it, both to skip this
        // one and to accept it as a sound.
        r.deferred = 0;
    };
    std::string why;
    if (!speech.empty()) {
        tools::SpeechMaker& speaker = media_->speech();
        if (!speaker.start(why)) {
            error = sourceError(speech[0]->file, speech[0]->line, why);
            return false;
        }
        if (note && !speaker.note().empty())
            note(speaker.note());
        // Kept in the order of speech, so a position in one is the position in the other.
        std::vector<std::string> texts;
        for (const ListResource* r : speech)
            texts.push_back(media_->deferred(r->deferred).words.positional.front());
        std::string failed;
        if (!speaker.speak(texts, failed, why, note, progress)) {
            // Leads from the failed text back to its list line; when two lines say the same text,
            // the first is named.
            const auto at = std::find(texts.begin(), texts.end(), failed);
            const ListResource& r = *speech[size_t(at - texts.begin())];
            error = sourceError(r.file, r.line, speech_.program + " failed on \"" + failed + "\": " + why);
            return false;
        }
        // Only after every text has been spoken are the requests turned into resources, one by
        // one.
        for (ListResource* r : speech) {
            std::vector<tools::ContainerResource> made;
            if (!media_->make(media_->deferred(r->deferred), made, why)) {
                error = sourceError(r->file, r->line, why);
                return false;
            }
            store(*r, made);
        }
    }
    // Lip sync from the sounds of its own list, every one made by now.
    for (auto& entry : read_) {
        std::vector<ListResource>& list = entry.second;
        // Holds the unpacked sounds, so that the pointer handed out by sound still points at
        // something after the lambda returns; a std::map does not move its entries when others are
        // added.
        std::map<int, std::vector<uint8_t>> unpacked;
        auto sound = [&](int id) -> const std::vector<uint8_t>* {
            for (const ListResource& r : list) {
                // A sound still deferred has no data yet and counts as not found.
                if (r.type != "WAVE" || r.id != id || r.deferred)
                    continue;
                if (r.role.find("+nc1") == std::string::npos)
                    return &r.data;
                return &(unpacked[id] = formats::unpackNC1(r.data.data(), r.data.size()));
            }
            return nullptr;
        };
        // Speech has been cleared by now, so whatever is still deferred here is handled as lip
        // sync. Included lists were merged into this vector, so their sounds are found too.
        for (ListResource& r : list) {
            if (!r.deferred)
                continue;
            std::vector<tools::ContainerResource> made;
            if (!media_->makeLipSync(media_->deferred(r.deferred), sound, made, why)) {
                error = sourceError(r.file, r.line, why);
                return false;
            }
            store(r, made);
        }
    }
    return true;
}

std::vector<std::pair<std::string, std::string>> ListReader::mediaFacts() const
{
    // Reports the setting as it was written, so "auto" stays "auto"; the espeak entry tells
    // whether espeak-ng was in use.
    const auto mode = settings_.find("speech");
    std::vector<std::pair<std::string, std::string>> facts = {
        {"speech", mode == settings_.end() ? "tone" : mode->second}};
    if (media_ && media_->speech().usesEspeak())
        facts.emplace_back("espeak", media_->speech().version());
    // Without a single role line there is no media maker, and the face facts come from the free
    // function, so both entries are present either way.
    const tools::LabelFaceFacts face =
        media_ ? tools::LabelFaceFacts{media_->freeTypeVersion(), media_->labelFaceSha256()} : tools::labelFaceFacts();
    facts.emplace_back("freetype", face.freeType);
    facts.emplace_back("font", face.faceSha256);
    return facts;
}

const std::vector<ListResource>* ListReader::read(const std::string& listPath, std::string& error)
{
    const std::string path = joined(sources_, listPath);
    // Each list is read once per path. A failed read stores nothing, since the resources are moved
    // into read_ only at the end.
    if (const auto known = read_.find(path); known != read_.end())
        return &known->second;
    std::vector<ListResource> resources;
    std::vector<std::string> stack;
    // The index is new for each list asked for, so a type and id must be unique within a list and
    // its includes, but two separate lists may share them.
    ResourceIndex index;
    if (!readInto(path, resources, index, stack, error))
        return nullptr;
    return &(read_[path] = std::move(resources));
}

bool ListReader::readInto(const std::string& path, std::vector<ListResource>& out, ResourceIndex& index,
                          std::vector<std::string>& stack, std::string& error)
{
    std::vector<uint8_t> bytes;
    if (!tools::readFileBytes(path, bytes)) {
        error = sourceError(path, 0, "cannot read the list");
        return false;
    }
    std::vector<tools::SourceLine> lines;
    int errorLine = 0;
    std::string reason;
    if (!tools::readSourceLines(text(bytes), tools::Comments::WholeLine, lines, errorLine, reason)) {
        error = sourceError(path, errorLine, reason);
        return false;
    }
    // The stack holds the chain of lists now open, this one included, so a list that includes
    // itself directly is caught as well as a longer loop.
    stack.push_back(path);
    const std::string folder = folderOf(path);
    auto fail = [&](int line, const std::string& why) {
        error = sourceError(path, line, why);
        return false;
    };
    for (const tools::SourceLine& line : lines) {
        std::vector<std::string> words = line.words;
        if (words[0] == "include") {
            if (words.size() != 2)
                return fail(line.number, "include OTHER.list");
            // Includes are relative to the including list's folder, not to the sources folder.
            const std::string other = joined(folder, words[1]);
            if (std::find(stack.begin(), stack.end(), other) != stack.end())
                return fail(line.number, "'" + words[1] + "' includes itself");
            // The nested call has already put its own file and line into error, so it is passed on
            // unchanged.
            if (!readInto(other, out, index, stack, error))
                return false;
            continue;
        }
        // pack=nc1 may follow any resource.
        const auto pack = std::find(words.begin(), words.end(), "pack=nc1");
        // The first two words are TYPE and ID, so the option counts only from the third on. It is
        // taken out before the words are checked: "WAVE 5 pack=nc1" leaves two words and is
        // refused below.
        const bool packed = pack != words.end() && pack - words.begin() >= 2;
        if (packed)
            words.erase(pack);
        RoleLine role;
        if (words.size() < 3 || !validType(words[0]) || !parseIds(words[1], role.firstId, role.lastId))
            return fail(line.number, "expected 'TYPE ID @FILE', 'TYPE ID[-ID2] ROLE ...' or 'include OTHER.list' "
                                     "(TYPE of 3 or 4 characters, ids 1 to 32767)");
        // Everything from this position on came from the current line, one resource for a file or
        // several for a role; the loop at the end checks and packs just those.
        const size_t before = out.size();
        if (words[2].size() > 1 && words[2][0] == '@') {
            if (words.size() != 3 || role.firstId != role.lastId)
                return fail(line.number, "TYPE ID @FILE [pack=nc1] names one resource and nothing else");
            ListResource r{words[0], role.firstId, "", {}, path, line.number};
            // Cleared because an empty reason afterwards means that error is already filled in.
            reason.clear();
            if (!fileResource(joined(folder, words[2].substr(1)), r, reason, error))
                return reason.empty() ? false : fail(line.number, reason);
            out.push_back(std::move(r));
        } else {
            role.type = words[0];
            role.role = words[2];
            role.args.assign(words.begin() + 3, words.end());
            role.file = path;
            role.line = line.number;
            const RoleEntry* entry = nullptr;
            for (const RoleEntry& e : roleTable())
                if (role.role == e.name)
                    entry = &e;
            if (!entry)
                return fail(line.number, "unknown role '" + role.role + "'");
            // Started by the first role line, so lists made only of '@' files need no media. It
            // must come before the context, which takes the pointer.
            if (!media_ && !startMedia(reason))
                return fail(line.number, reason);
            // The role is handed the resources read so far in this list. Its own go to made and
            // are appended only if it succeeds.
            const RoleContext context{folder, sources_, &settings_, &out, media_.get()};
            std::vector<ListResource> made;
            if (!entry->generate(role, context, made, reason))
                return fail(line.number, reason);
            for (ListResource& r : made) {
                r.file = path;
                r.line = line.number;
                out.push_back(std::move(r));
            }
        }
        for (size_t i = before; i < out.size(); ++i) {
            ListResource& r = out[i];
            // The index keeps positions rather than pointers, because out may reallocate as it
            // grows. With "WAVE 10-12 ..." read, a later WAVE 11 finds the earlier entry, and the
            // message names the line that gave it first.
            const auto [first, added] = index.emplace(std::make_pair(r.type, r.id), i);
            if (!added) {
                const ListResource& was = out[first->second];
                return fail(line.number, r.type + " " + std::to_string(r.id) + " is given again (first at " +
                                             was.file + ":" + std::to_string(was.line) + ")");
            }
            if (packed) {
                // A deferred resource is packed when it is made.
                if (!r.deferred)
                    r.data = tools::packNC1(r.data);
                // Added for deferred resources too: finish() looks for this mark to decide whether
                // to pack what it makes and whether a sound must be unpacked for lip sync.
                r.role += "+nc1";
            }
        }
    }
    // Once closed, the list may be included again without counting as a loop; its resources would
    // then be refused as duplicates.
    stack.pop_back();
    return true;
}

} // namespace demo
