/*
 * Makes a demo install from a source folder: it reads layout.txt, carries out its statements and
 * builds all files in an in-memory tree, which is written out with a manifest at the end. Some
 * statements add their file at once; ini, registry, container and users statements are only
 * collected, because later lines can add to them or their work needs the whole layout. After the
 * last line the collected parts are made in a fixed order, with the registry entries also deciding
 * how the players' files are seeded. Errors travel as false returns with the message kept in one
 * field.
 */
#include "tools/lib/demo/demo_generate.h"

#include "Creative/studiousers.h"
#include "host/system/paths.h"
#include "tools/lib/container_writer.h"
#include "tools/lib/demo/demo_list.h"
#include "tools/lib/demo/demo_output.h"
#include "tools/lib/demo/demo_readers.h"
#include "tools/lib/demo/demo_seeds.h"
#include "tools/lib/demo/demo_tree.h"
#include "tools/lib/file_bytes.h"
#include "tools/lib/manifest.h"
#include "tools/lib/registry_writer.h"
#include "tools/lib/sha256.h"
#include "tools/lib/song_description.h"
#include "tools/lib/source_lines.h"
#include "tools/lib/windows_text.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>

namespace demo {

namespace {

// A registry statement's key: under one of the root keys.
bool isRegistryKey(const std::string& word)
{
    // Searching backwards from position 0 can match only there, so this is a test for a prefix.
    return word.rfind("HKEY_", 0) == 0;
}

// A registry file of the output: a plain name ending in ".txt", beside
// registry.txt.
bool isRegistryFileName(const std::string& word)
{
    // Asks for at least one character before the ending; the size test also keeps the subtraction
    // from wrapping on short words.
    if (word.size() <= 4 || word.compare(word.size() - 4, 4, ".txt") != 0)
        return false;
    // Neither slash, backslash nor colon is allowed, so the name cannot lead into another folder.
    // A leading dot is refused as well.
    return std::all_of(word.begin(), word.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
               c == '_' || c == '.';
    }) && word[0] != '.';
}

namespace fs = std::filesystem;

constexpr const char* kInstallUsers = "c/install/users";
constexpr size_t kDataFiles = 7;

std::vector<uint8_t> bytesOf(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Picks the container (an index into the line's paths) of each resource.
using PlaceRule = bool (*)(const ListResource& r, size_t paths, size_t& index, std::string& error);

// Sends each WAVE resource to the data file in which the older library looks for its id, and
// everything else to the first file. The count is tested first because the index is meant for
// exactly that list of seven.
bool placeBySoundFile(const ListResource& r, size_t paths, size_t& index, std::string& error)
{
    if (paths != kDataFiles) {
        error = "place=sound-dll needs the seven data files' paths, in their order";
        return false;
    }
    index = r.type == "WAVE" ? size_t(olderLibrarySoundFile(r.id)) : 0;
    return true;
}

struct PlaceRuleEntry {
    const char* name;
    PlaceRule rule;
};
// A further place= word needs only a line here; containerStatement looks the names up in this
// table.
constexpr PlaceRuleEntry kPlaceRules[] = {{"sound-dll", placeBySoundFile}};

// One container line, kept until all lines are read. Without a rule, every path gets all the
// resources of the list; with one, each resource goes to a single path.
struct ContainerStatement {
    std::vector<std::string> paths;  // tree paths
    std::string list;
    PlaceRule rule = nullptr;
    int line = 0;
};

tools::SpeechSettings speechSettings(const GenerateOptions& options)
{
    tools::SpeechSettings s;
    s.program = options.espeakProgram;
    // The default cache lies beside the output folder, not in it, so the check of the output never
    // meets files the manifest does not know.
    s.cacheFolder = !options.speechCache.empty()
                        ? options.speechCache
                        : (fs::path(outputFolder(options.out)).parent_path() / "speech-cache").string();
    return s;
}

// The sibling products the creative program finds installed with this
// registry file: each whose InstalledPath names a folder; the first also
// when the file leaves its key out, as the host's registry then gives it
// the install folder; the first when none is.
std::array<uint8_t, kProductCount> installedProducts(const std::vector<tools::RegistryEntry>& entries)
{
    std::array<uint8_t, kProductCount> installed{};
    bool any = false;
    for (int32_t i = 0; i < kProductCount; ++i) {
        const std::string key = std::string("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quillmoor\\") + productTitles[i] +
                                "\\InstalledPath";
        std::optional<std::string> folder;
        // The default value, stored with an empty name, holds the folder. Keys compare without
        // case, and when a key is given twice the last one counts.
        for (const tools::RegistryEntry& e : entries)
            if (e.name.empty() && host::equalsNoCase(e.key, key))
                folder = e.value;
        // An empty value means not installed, even for the first product; a missing key counts as
        // installed for the first product only. With no matching keys at all the result is 1 for
        // index 0 and 0 for the rest.
        installed[i] = (folder ? !folder->empty() : i == 0) ? 1 : 0;
        any = any || installed[i];
    }
    // Reached when the file blanks the first product's folder and names none for the others.
    if (!any)
        installed[0] = 1;
    return installed;
}

// Holds the state of one run. Statements fill the collections below, and the write functions turn
// these into files of tree_; once one step has failed, the remaining ones are skipped.
class Generator {
public:
    explicit Generator(const GenerateOptions& options)
        : options_(options), layoutPath_((fs::path(options.sources) / "layout.txt").string()),
          lists_(options.sources, options.settings, speechSettings(options))
    {
    }

    bool run(std::string& error);

private:
    // For errors that belong to a layout line; the false it returns lets callers end a chain of
    // conditions with it.
    bool fail(int line, const std::string& why)
    {
        error_ = sourceError(layoutPath_, line, why);
        return false;
    }
    // Turns a path as written in the layout into a path in the tree, and reports a bad one against
    // its line.
    bool treePath(const tools::SourceLine& line, const std::string& windowsPath, std::string& path)
    {
        std::string why;
        return treePathOf(windowsPath, path, why) || fail(line.number, why);
    }
    bool statement(const tools::SourceLine& line);
    bool containerStatement(const tools::SourceLine& line);
    bool writeContainers();
    bool writeSeeds();
    bool copyTimelines();
    bool writeRegistries()
    {
        for (const auto& [file, entries] : registries_) {
            if (!addFile(file, bytesOf(tools::registryText(entries))))
                return false;
        }
        return true;
    }
    // For files that no single layout line stands for, so the message carries no line number. The
    // comma expression stores the message and yields false.
    bool addFile(const std::string& path, std::vector<uint8_t> bytes)
    {
        std::string why;
        return tree_.addFile(path, std::move(bytes), why) || (error_ = why, false);
    }

    // A reference, so the caller's options must outlive the generator.
    const GenerateOptions& options_;
    std::string layoutPath_;
    ListReader lists_;
    Tree tree_;
    // A list of pairs instead of a map, so the files are added in the order in which the layout
    // first names them.
    std::vector<std::pair<std::string, tools::IniText>> inis_;
    // Registry files by name; registry.txt is always written.
    std::map<std::string, std::vector<tools::RegistryEntry>> registries_{{"registry.txt", {}}};
    std::vector<ContainerStatement> containers_;
    std::optional<std::string> seed_;
    int seedLine_ = 0;
    // Filled while the containers are built, since the role and the unpadded size of a resource
    // cannot be read back from the finished file.
    std::vector<tools::ManifestResource> resources_;
    std::string error_;
};

bool Generator::statement(const tools::SourceLine& line)
{
    const auto& w = line.words;
    const std::string& kind = w[0];
    std::string path;
    if (kind == "folder" && w.size() == 2) {
        std::string why;
        // The chain stops at the first failure: a bad path has already been reported by treePath,
        // while a refusal by the tree is reported here.
        return treePath(line, w[1], path) && (tree_.addFolder(path, why) || fail(line.number, why));
    }
    if (kind == "placeholder" && w.size() == 2) {
        std::string why;
        return treePath(line, w[1], path) && (tree_.addFile(path, {}, why) || fail(line.number, why));
    }
    if (kind == "ini" && w.size() >= 4) {
        const std::string assignment = line.rest(3);
        // Splits at the first "=", so a value may hold more of them: "a=b=c" sets a to "b=c". An
        // empty key is refused, an empty value is not.
        const size_t eq = assignment.find('=');
        if (eq == std::string::npos || eq == 0)
            return fail(line.number, "ini PATH SECTION KEY=VALUE");
        if (!treePath(line, w[1], path))
            return false;
        // Lines for one path share a single text, even when other statements stand between them.
        auto ini = std::find_if(inis_.begin(), inis_.end(), [&](const auto& i) { return i.first == path; });
        if (ini == inis_.end())
            ini = inis_.insert(inis_.end(), {path, tools::IniText()});
        ini->second.set(w[2], assignment.substr(0, eq), assignment.substr(eq + 1));
        return true;
    }
    if (kind == "text" && w.size() == 3) {
        std::vector<uint8_t> source;
        const std::string sourcePath = (fs::path(options_.sources) / w[2]).string();
        if (!tools::readFileBytes(sourcePath, source))
            return fail(line.number, "cannot read " + sourcePath);
        std::string why;
        // Converted to CRLF line ends, so the output does not depend on how the source file was
        // saved.
        return treePath(line, w[1], path) &&
               (tree_.addFile(path, bytesOf(tools::crlfText(std::string(source.begin(), source.end()))), why) ||
                fail(line.number, why));
    }
    if (kind == "song" && w.size() == 3) {
        std::vector<uint8_t> source;
        const std::string sourcePath = (fs::path(options_.sources) / w[2]).string();
        if (!tools::readFileBytes(sourcePath, source))
            return fail(line.number, "cannot read " + sourcePath);
        std::vector<tools::QtSongTrack> tracks;
        std::string why;
        // Parsed before the tree is touched; the message names the song file, but the line number
        // is that of the layout statement.
        if (!tools::parseSongDescription(std::string(source.begin(), source.end()), tracks, why))
            return fail(line.number, w[2] + ": " + why);
        return treePath(line, w[1], path) &&
               (tree_.addFile(path, tools::writeQtSong(tracks), why) || fail(line.number, why));
    }
    if (kind == "container" && (w.size() == 3 || w.size() == 4))
        return containerStatement(line);
    if (kind == "registry" && w.size() >= 3) {
        // A first word that is no key names the registry file (beside
        // registry.txt) the value goes to.
        const bool named = !isRegistryKey(w[1]);
        // With a file name in front, the key and the assignment each move one word along, so four
        // words are needed instead of three.
        if (named && (w.size() < 4 || !isRegistryFileName(w[1])))
            return fail(line.number, "registry [FILE.txt] KEY NAME=VALUE");
        const std::string file = named ? w[1] : "registry.txt";
        const std::string assignment = line.rest(named ? 3 : 2);
        const size_t eq = assignment.find('=');
        if (eq == std::string::npos || eq == 0)
            return fail(line.number, "registry [FILE.txt] KEY NAME=VALUE");
        const std::string name = assignment.substr(0, eq);
        // "@" stands for the key's default value, which is stored with an empty name;
        // installedProducts looks for exactly that.
        registries_[file].push_back({w[named ? 2 : 1], name == "@" ? "" : name, assignment.substr(eq + 1)});
        return true;
    }
    if (kind == "users" && w.size() == 2) {
        // One seed at most can fill the install's users folder, so a second choice is an error
        // instead of a silent replacement.
        if (seed_)
            return fail(line.number, "a second users statement");
        seed_ = w[1];
        seedLine_ = line.number;
        return true;
    }
    return fail(line.number, "expected folder, placeholder, ini, text, song, container, registry or users, "
                             "with its words");
}

bool Generator::containerStatement(const tools::SourceLine& line)
{
    ContainerStatement c;
    c.line = line.number;
    c.list = line.words[2];
    const std::string& paths = line.words[1];
    // Splits the comma list; the last part ends at the end of the text. For "a,b" the parts start
    // at 0 and 2, then at becomes 4, past the size of 3, and the loop ends. The <= makes a
    // trailing comma yield an empty path, which goes through treePath like the others.
    for (size_t at = 0; at <= paths.size();) {
        const size_t comma = std::min(paths.find(',', at), paths.size());
        std::string path;
        if (!treePath(line, paths.substr(at, comma - at), path))
            return false;
        c.paths.push_back(path);
        at = comma + 1;
    }
    if (line.words.size() == 4) {
        const std::string& place = line.words[3];
        for (const PlaceRuleEntry& r : kPlaceRules)
            if (place == std::string("place=") + r.name)
                c.rule = r.rule;
        // An unknown word must not be let through: with a null rule, every path would get every
        // resource.
        if (!c.rule)
            return fail(line.number, "unknown '" + place + "' (place=sound-dll)");
    }
    containers_.push_back(std::move(c));
    return true;
}

// Goes over the containers twice: once to read all the lists, then, after the lists are finished,
// to build the files.
bool Generator::writeContainers()
{
    std::string why;
    // Every list first: speech and lip sync are made once all are read.
    for (const ContainerStatement& c : containers_) {
        if (!lists_.read(c.list, why)) {
            error_ = why;
            return false;
        }
    }
    if (!lists_.finish(why, options_.note, options_.speechProgress)) {
        error_ = why;
        return false;
    }
    for (const ContainerStatement& c : containers_) {
        // The first loop has stopped the run for a list that cannot be read, so the result is used
        // here without another test.
        const std::vector<ListResource>* list = lists_.read(c.list, why);
        // placed and sources run in parallel, one element per path: the first is what the
        // container writer takes, the second leads back to the list entry for the manifest.
        std::vector<std::vector<tools::ContainerResource>> placed(c.paths.size());
        std::vector<std::vector<const ListResource*>> sources(c.paths.size());
        for (const ListResource& r : *list) {
            size_t index = 0;
            // Asked per resource, so a wrong number of paths comes to light with the first
            // resource of the list.
            if (c.rule && !c.rule(r, c.paths.size(), index, why))
                return fail(c.line, why);
            for (size_t i = 0; i < c.paths.size(); ++i) {
                // With a rule, only the chosen path takes the resource; without one, each path
                // gets its own copy of the data.
                if (c.rule && i != index)
                    continue;
                // The empty name makes this a numbered resource, so r.id has to be in the range
                // the container writer accepts.
                placed[i].push_back({r.type, r.id, "", r.data});
                sources[i].push_back(&r);
            }
        }
        for (size_t i = 0; i < c.paths.size(); ++i) {
            tools::ContainerOptions containerOptions;
            std::string module = fs::path(c.paths[i]).stem().string();
            // The module name is the file's name without its extension in capitals, so
            // "c/x/data.dll" gives "DATA". Only a to z are changed, whatever the locale.
            std::transform(module.begin(), module.end(), module.begin(),
                           [](char ch) { return ch >= 'a' && ch <= 'z' ? char(ch - 'a' + 'A') : ch; });
            containerOptions.moduleName = module.empty() ? "RESOURCES" : module;
            std::vector<uint8_t> bytes;
            if (!tools::writeContainer(placed[i], containerOptions, bytes, why))
                return fail(c.line, c.paths[i] + ": " + why);
            if (!tree_.addFile(c.paths[i], std::move(bytes), why))
                return fail(c.line, why);
            // Records the size of the data itself, not the padded length in the container; the
            // check hashes just this many bytes.
            for (const ListResource* r : sources[i])
                resources_.push_back({c.paths[i], r->type, r->id, r->role, r->data.size(),
                                      tools::sha256Hex(r->data.data(), r->data.size())});
        }
    }
    return true;
}

// Gives every seed a users folder of its own under seeds, and copies the chosen seed into the
// install as well. It needs the registry entries complete, which holds once all statements have
// been read.
bool Generator::writeSeeds()
{
    std::vector<Seed> seeds;
    // Only registry.txt decides which products count as installed; the other registry files have
    // no say in it.
    if (!readSeeds((fs::path(options_.sources) / "players").string(), installedProducts(registries_["registry.txt"]),
                   seeds, error_))
        return false;
    // A choice in the options goes before the layout's users statement. With neither, the install
    // gets no players' files from here.
    const std::optional<std::string> chosen = options_.players ? options_.players : seed_;
    bool found = false;
    for (const Seed& seed : seeds) {
        std::map<std::string, std::vector<uint8_t>> files;
        std::string why;
        if (!seedFiles(seed, files, why)) {
            error_ = "seed " + seed.name + ": " + why;
            return false;
        }
        std::vector<std::string> folders = {"seeds/" + seed.name + "/users"};
        if (chosen && seed.name == *chosen) {
            folders.push_back(kInstallUsers);
            found = true;
        }
        for (const std::string& folder : folders) {
            if (!tree_.addFolder(folder, why)) {
                error_ = why;
                return false;
            }
            // The files are copied, not moved, because the chosen seed's go into two folders.
            for (const auto& [name, bytes] : files)
                if (!addFile(folder + "/" + name, bytes))
                    return false;
        }
    }
    if (chosen && !found) {
        const std::string why = "no seed '" + *chosen + "' in " + (fs::path(options_.sources) / "players").string();
        // An unknown seed is reported against the layout line only when the name came from there.
        return options_.players ? (error_ = why, false) : fail(seedLine_, why);
    }
    return true;
}

// Copies the timelines folder with its structure, empty folders included. If the source folder
// cannot be opened, the loop does not run and the output keeps an empty timelines folder.
bool Generator::copyTimelines()
{
    std::string why;
    if (!tree_.addFolder("timelines", why)) {
        error_ = why;
        return false;
    }
    const fs::path from = fs::path(options_.sources) / "timelines";
    std::error_code ec;
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(from, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const std::string relative = fs::relative(it->path(), from).generic_string();
        // The walk meets a folder before what lies in it, and files wait until the walk is over,
        // so every folder is in the tree before its files.
        if (it->is_directory() && !tree_.addFolder("timelines/" + relative, why)) {
            error_ = why;
            return false;
        }
        if (it->is_regular_file())
            files.push_back(it->path());
    }
    for (const fs::path& file : files) {
        std::vector<uint8_t> bytes;
        if (!tools::readFileBytes(file.string(), bytes)) {
            error_ = "cannot read " + file.string();
            return false;
        }
        if (!addFile("timelines/" + fs::relative(file, from).generic_string(), std::move(bytes)))
            return false;
    }
    return true;
}

bool Generator::run(std::string& error)
{
    std::vector<uint8_t> layout;
    std::vector<tools::SourceLine> lines;
    int errorLine = 0;
    std::string why;
    if (!tools::readFileBytes(layoutPath_, layout)) {
        error = sourceError(layoutPath_, 0, "cannot read the layout");
        return false;
    }
    if (!tools::readSourceLines(std::string(layout.begin(), layout.end()), tools::Comments::WholeLine, lines,
                                errorLine, why)) {
        error = sourceError(layoutPath_, errorLine, why);
        return false;
    }
    bool ok = true;
    // After a failure the remaining lines are passed over without being run, so the first error is
    // the one reported.
    for (const tools::SourceLine& line : lines)
        ok = ok && statement(line);
    // Written only now because any later line could still have added a value to the same file.
    for (const auto& [path, ini] : inis_)
        ok = ok && addFile(path, bytesOf(ini.text()));
    // Each step runs only if those before it succeeded.
    ok = ok && writeContainers() && writeSeeds() && copyTimelines() &&
         writeRegistries() &&
         addFile("demo.env", bytesOf(demoEnvText(options_.programs)));
    if (!ok) {
        error = error_;
        return false;
    }
    tools::Manifest manifest;
    // Records the seed that was really used, by the same precedence as in writeSeeds; empty when
    // none was chosen.
    manifest.options.emplace_back("players", options_.players.value_or(seed_.value_or("")));
    manifest.options.emplace_back("programs", options_.programs);
    for (const auto& [name, value] : options_.settings)
        if (name != "speech")
            manifest.options.emplace_back(name, value);
    for (auto& fact : lists_.mediaFacts())
        manifest.options.push_back(std::move(fact));
    manifest.folders.assign(tree_.folders().begin(), tree_.folders().end());
    // Sizes and digests come from the very bytes that are about to be written, so a later check
    // compares the disk with what was generated.
    for (const auto& [path, bytes] : tree_.files())
        manifest.files.push_back({path, bytes.size(), tools::sha256Hex(bytes.data(), bytes.size())});
    manifest.resources = resources_;
    // The tree is handed over complete and as the last step, so a failure in any statement, list
    // or seed never gets as far as writeOutput.
    return writeOutput(tree_, tools::manifestText(std::move(manifest)), options_.out, error);
}

} // namespace

bool generateDemo(const GenerateOptions& options, std::string& error)
{
    // A folder that may not be replaced is refused before anything is made
    // (espeak-ng's speech takes minutes).
    return outputReplaceable(options.out, error) && Generator(options).run(error);
}

} // namespace demo
