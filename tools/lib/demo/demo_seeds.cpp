/*
 * Turns the seed texts of a folder into the files of a demo's starting state. readSeeds gives each
 * .txt file its own SeedReader, which follows includes into the same Seed and checks the current
 * user once everything is read. seedFiles later turns a Seed into named byte blocks without going
 * back to the text. Statements take effect in reading order, so a later line replaces or adjusts
 * what an earlier or included one set.
 */
#include "tools/lib/demo/demo_seeds.h"

#include "formats/players.h"
#include "tools/lib/demo/demo_list.h"
#include "tools/lib/file_bytes.h"
#include "tools/lib/picture_writer.h"
#include "tools/lib/player_record_writer.h"
#include "tools/lib/source_lines.h"
#include "tools/lib/studio_user_file_writer.h"
#include "tools/lib/text_numbers.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>

namespace demo {

namespace {

// The limit for each side of a picture; the message in read spells out the same number and has to
// change with it.
constexpr int kLargestPicture = 4096;

// A file name of the users folder: letters, digits, '_' and '.', not
// starting with '.'.
bool isPlainFileName(const std::string& name)
{
    if (name.empty() || name[0] == '.' || name.size() > 64)
        return false;
    // Slashes are refused with all other signs, so a name cannot lead out of its folder. The cast
    // matters because isalnum is undefined for negative char values.
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '.')
            return false;
    return true;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The words of a statement; `rest` is the line after the second word and
// the blank that ends it.
struct SeedLine {
    std::vector<std::string> words;
    std::string rest;
};

SeedLine splitSeedLine(const std::string& text)
{
    SeedLine line;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isBlank(text[i]))
            ++i;
        if (i >= text.size())
            break;
        const size_t start = i;
        while (i < text.size() && !isBlank(text[i]))
            ++i;
        line.words.push_back(text.substr(start, i - start));
        // Exactly one blank is dropped after the second word, and further ones belong to the
        // value: "users a  b c" gives the words users, a, b, c and the rest " b c". A line that
        // ends with its second word has an empty rest.
        if (line.words.size() == 2)
            line.rest = i < text.size() ? text.substr(i + 1) : std::string();
    }
    return line;
}

std::string unescape(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '0' || text[i + 1] == '\\')) {
            out += text[i + 1] == '0' ? '\0' : '\\';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The place of a statement, kept for problems that show only after the whole seed is read.
struct Where {
    std::string file;
    int line = 0;
};

// The state of reading one seed together with its includes. A reader serves for one top-level
// seed, since nothing here is reset between reads.
struct SeedReader {
    std::string folder;
    std::array<uint8_t, 4> introduced{};
    Seed seed;
    // For each name the line that set it last, which is the one a message should point to.
    std::map<std::string, Where> usersLines;
    std::map<std::string, Where> globalsLines;
    // The seeds now being read, outermost first.
    std::vector<std::string> stack;
    std::string error;

    bool fail(const std::string& file, int line, const std::string& why)
    {
        error = sourceError(file, line, why);
        return false;
    }

    // Replaces a value in place, so a record keeps the position of its first appearance however
    // often it is set.
    static void setRecord(std::vector<tools::VariableRecord>& records, const std::string& name, std::string value)
    {
        for (tools::VariableRecord& r : records) {
            if (r.name == name) {
                r.value = std::move(value);
                return;
            }
        }
        records.push_back({name, std::move(value)});
    }

    bool read(const std::string& name)
    {
        const std::string path = (std::filesystem::path(folder) / (name + ".txt")).string();
        // Only seeds still open are on the stack: a including b including a is an error, while
        // including b twice in a row is allowed.
        if (std::find(stack.begin(), stack.end(), name) != stack.end())
            return fail(path, 0, "the seed includes itself");
        std::vector<uint8_t> bytes;
        if (!tools::readFileBytes(path, bytes))
            return fail(path, 0, "cannot read the seed");
        stack.push_back(name);
        const std::string text(bytes.begin(), bytes.end());
        int number = 0;
        for (std::string_view raw : tools::textLines(text)) {
            // Blank and comment lines count too, so that messages give the line number an editor
            // shows.
            ++number;
            const SeedLine line = splitSeedLine(std::string(raw));
            if (line.words.empty() || line.words[0][0] == '#')
                continue;
            const std::string& kind = line.words[0];
            if ((kind == "users" || kind == "globals") && line.words.size() >= 2) {
                const bool users = kind == "users";
                std::string value = unescape(line.rest);
                std::string why;
                std::vector<uint8_t> probe;
                // A trial write of this one record, whose bytes are thrown away. It finds a bad
                // name or value while the line is still known; seedFiles has no line to report.
                if (!tools::writeVariables({{line.words[1], value}}, 1, probe, why))
                    return fail(path, number, why);
                setRecord(users ? seed.users : seed.globals, line.words[1], std::move(value));
                (users ? usersLines : globalsLines)[line.words[1]] = Where{path, number};
                (users ? seed.hasUsers : seed.hasGlobals) = true;
            } else if (kind == "record" && line.words.size() >= 2) {
                int player = 0;
                // Player 0 can have a record here, although "results" below does not accept it.
                if (!tools::parseDecimal(line.words[1], player) || player < 0 || player > formats::kMaxPlayerNumber)
                    return fail(path, number, "record N: a player number 0 to 999");
                // A second line for the same player changes the record already there and does not
                // start a new one, so a seed can adjust a single field of an included record.
                auto [record, added] = seed.records.try_emplace(player, tools::newPlayerRecord());
                for (size_t i = 2; i < line.words.size(); ++i) {
                    std::string why;
                    if (!tools::setPlayerRecordField(record->second, line.words[i], why))
                        return fail(path, number, why);
                }
            } else if (kind == "studiofile" && line.words.size() >= 2) {
                if (!isPlainFileName(line.words[1]))
                    return fail(path, number, "studiofile NAME: a plain file name");
                // Unlike a record, the file starts afresh on every line: a second "studiofile" of
                // the same name keeps nothing of the first. Pictures share this map, so the last
                // statement for a name wins.
                std::vector<uint8_t> file = tools::newStudioUserFile(introduced);
                for (size_t i = 2; i < line.words.size(); ++i) {
                    std::string why;
                    if (!tools::setStudioRecordField(file, line.words[i], why))
                        return fail(path, number, why);
                }
                seed.files[line.words[1]] = std::move(file);
            } else if (kind == "picture" && line.words.size() >= 4) {
                int width = 0;
                int height = 0;
                if (!isPlainFileName(line.words[1]))
                    return fail(path, number, "picture NAME: a plain file name");
                if (!tools::parseDecimal(line.words[2], width) || !tools::parseDecimal(line.words[3], height) ||
                    width < 1 || height < 1 || width > kLargestPicture || height > kLargestPicture)
                    return fail(path, number, "picture NAME W H: sizes 1 to 4096");
                std::string label;
                // The words are joined with single blanks, so a run of blanks in the label shrinks
                // to one.
                for (size_t i = 4; i < line.words.size(); ++i)
                    label += (i > 4 ? " " : "") + line.words[i];
                seed.files[line.words[1]] = tools::picturePattern(width, height, label);
            } else if (kind == "results" && line.words.size() == 2) {
                int player = 0;
                if (!tools::parseDecimal(line.words[1], player) || !formats::isPlayerNumber(player))
                    return fail(path, number, "results N: a player number 1 to 999");
                // Only the number is kept, as later lines may still change the player's record;
                // seedFiles makes the two result values from its final state. The globals file is
                // then written even without a "globals" line.
                seed.resultsFor = player;
                seed.hasGlobals = true;
            } else if (kind == "include" && line.words.size() == 2) {
                // The included seed fills the same Seed at this point, and lines after the include
                // override it. A failure has already set the error with the inner file's place.
                if (!read(line.words[1]))
                    return false;
            } else {
                return fail(path, number, "expected 'users NAME VALUE', 'globals NAME VALUE', "
                                          "'record N ASSIGNMENT...', 'studiofile NAME ASSIGNMENT...', "
                                          "'picture NAME W H LABEL', 'results N' or 'include SEED'");
            }
        }
        stack.pop_back();
        return true;
    }

    // Runs after the whole seed is read, because the player that currentUser names may be set on a
    // later line. The key is checked in both the users and the globals.
    bool checkCurrentUsers()
    {
        std::set<std::string> keys;
        for (const tools::VariableRecord& r : seed.users)
            keys.insert(r.name);
        for (const auto* records : {&seed.users, &seed.globals}) {
            for (const tools::VariableRecord& r : *records) {
                if (r.name != formats::kCurrentUserKey)
                    continue;
                const std::string why = currentUserProblem(r.value, keys);
                if (!why.empty()) {
                    const Where& at = (records == &seed.users ? usersLines : globalsLines)[r.name];
                    return fail(at.file, at.line, why);
                }
            }
        }
        return true;
    }
};

} // namespace

std::string currentUserProblem(std::string_view value, const std::set<std::string>& userKeys)
{
    // The value may hold a zero byte, and the message shows only what stands before it.
    const std::string shown = "currentUser '" + std::string(value.substr(0, value.find('\0'))) + "'";
    if (value == "0")
        return {};
    const int number = formats::currentUserNumber(value);
    if (number == 0)
        return shown + " is neither \"0\" nor a player's key (user and 1 to 3 digits)";
    // The lookup uses the key rebuilt from the number, not the text as it was given.
    if (!userKeys.count(formats::playerKey(number)))
        return shown + " names " + formats::playerKey(number) + ", who is not one of the players";
    return {};
}

bool readSeeds(const std::string& folder, const std::array<uint8_t, 4>& introduced, std::vector<Seed>& seeds,
               std::string& error)
{
    seeds.clear();
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".txt")
            names.push_back(entry.path().stem().string());
    // A directory is listed in no fixed order; sorting gives the seeds the same order on every
    // machine.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        // Each file is a seed in its own right, also one that others include, and is read anew for
        // every seed that includes it.
        SeedReader reader;
        reader.folder = folder;
        reader.introduced = introduced;
        reader.seed.name = name;
        if (!reader.read(name) || !reader.checkCurrentUsers()) {
            error = reader.error;
            return false;
        }
        seeds.push_back(std::move(reader.seed));
    }
    return true;
}

// On failure the map may hold only some of the files and should not be used.
bool seedFiles(const Seed& seed, std::map<std::string, std::vector<uint8_t>>& files, std::string& error)
{
    files.clear();
    if (seed.hasUsers &&
        !tools::writeVariables(seed.users, formats::kRosterSlots, files[std::string(kUsersFile)], error))
        return false;
    // A copy, because the result values are added for this output only and the seed stays
    // unchanged.
    std::vector<tools::VariableRecord> globals = seed.globals;
    if (seed.resultsFor) {
        std::optional<formats::ByteView> record;
        // The view in record points into this array, so it is declared outside the branch to last
        // until the stamp is made. Without a record for the player the view stays empty, and the
        // stamp is made from that.
        std::array<uint8_t, formats::kUserInfoSize> bytes{};
        if (const auto found = seed.records.find(seed.resultsFor); found != seed.records.end()) {
            bytes = formats::userInfoBytes(found->second);
            record = formats::ByteView{bytes.data(), bytes.size()};
        }
        // These replace any values that "globals" lines gave the same two keys.
        SeedReader::setRecord(globals, formats::kResultsChildKey, formats::playerKey(seed.resultsFor));
        SeedReader::setRecord(globals, formats::kResultsRecordKey, formats::playerRecordStamp(record));
    }
    if (seed.hasGlobals &&
        !tools::writeVariables(globals, formats::kGlobalsSlots, files[std::string(kGlobalsFile)], error))
        return false;
    for (const auto& [player, record] : seed.records) {
        const auto bytes = formats::userInfoBytes(record);
        files[formats::playerRecordName(player)].assign(bytes.begin(), bytes.end());
    }
    // Copied last, so a studio file or picture with the name of a generated file takes its place.
    for (const auto& [name, bytes] : seed.files)
        files[name] = bytes;
    return true;
}

} // namespace demo
