/*
 * Answers where a font family's face lies and whether it is installed, asking first a process-wide
 * table of added font files and then fontconfig. Adding or removing a file edits that table, and a
 * change counter rises when the set of files really changes, so a holder of earlier answers can
 * tell that they are stale. Fontconfig is queried only after fontconfigReady() has returned true.
 * The table and the counter are plain static data without a lock, so callers must keep these calls
 * from overlapping.
 */
#include "host/drawing/font_lookup.h"

#include <fontconfig/fontconfig.h>

#include <memory>
#include <vector>

#include "host/drawing/font.h"
#include "host/drawing/fontconfig_ready.h"

namespace host {

namespace {

struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

struct FontSetDeleter {
    void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};
using FontSet = std::unique_ptr<FcFontSet, FontSetDeleter>;

// The result points into s, so it holds only while s lives unchanged; FcPatternAddString takes its
// own copy.
const FcChar8* fc(const std::string& s)
{
    return reinterpret_cast<const FcChar8*>(s.c_str());
}

// Gives the nth value of the property. A missing property or an n past the last value gives an
// empty string, which allFamilies() takes as the end of its list.
std::string stringOf(const FcPattern* p, const char* object, int n = 0)
{
    FcChar8* value = nullptr;
    if (FcPatternGetString(p, object, n, &value) != FcResultMatch || !value)
        return {};
    return reinterpret_cast<const char*>(value);
}

int intOf(const FcPattern* p, const char* object, int fallback)
{
    int value = fallback;
    return FcPatternGetInteger(p, object, 0, &value) == FcResultMatch ? value : fallback;
}

// A face can carry several family names, such as translated ones, so all are tried, byte for byte.
bool hasFamily(const FcPattern* p, const std::string& family)
{
    FcChar8* value = nullptr;
    for (int n = 0; FcPatternGetString(p, FC_FAMILY, n, &value) == FcResultMatch; ++n) {
        if (value && family == reinterpret_cast<const char*>(value))
            return true;
    }
    return false;
}

// A face of a file added with AddFontResource.
struct AddedFace {
    FaceLocation location;
    Pattern pattern;  // what fontconfig reads from the face
};

struct AddedFile {
    std::string path;
    // Adds not yet matched by a removal; the entry goes when this reaches 0.
    int count = 0;
    std::vector<AddedFace> faces;
};

// The files added by this process, the system's font table for them.
std::vector<AddedFile>& addedFiles()
{
    static std::vector<AddedFile> files;
    return files;
}

// Demibold and heavier count as bold, and a face without a weight counts as regular.
bool isBold(const FcPattern* p)
{
    return intOf(p, FC_WEIGHT, FC_WEIGHT_REGULAR) >= FC_WEIGHT_DEMIBOLD;
}

// Oblique faces count as italic too, since anything but roman does.
bool isItalic(const FcPattern* p)
{
    return intOf(p, FC_SLANT, FC_SLANT_ROMAN) != FC_SLANT_ROMAN;
}

// Whether an installed TrueType face has exactly this family name.
bool installedExactly(const std::string& family)
{
    Pattern query(FcPatternCreate());
    FcPatternAddString(query.get(), FC_FAMILY, fc(family));
    // The listed patterns carry only the properties named here, so both that the loop reads must
    // be among them.
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FONTFORMAT, nullptr);
    FontSet set(FcFontList(nullptr, query.get(), objects));
    FcObjectSetDestroy(objects);
    if (!set)
        return false;
    for (int i = 0; i < set->nfont; ++i) {
        if (stringOf(set->fonts[i], FC_FONTFORMAT) == "TrueType" && hasFamily(set->fonts[i], family))
            return true;
    }
    return false;
}

// The families fontconfig puts in place of this one with a strong binding:
// its metric twins, in fontconfig's order (the family itself first).
std::vector<std::string> strongFamilies(const std::string& family)
{
    Pattern p(FcPatternCreate());
    FcPatternAddString(p.get(), FC_FAMILY, fc(family));
    FcConfigSubstitute(nullptr, p.get(), FcMatchPattern);
    std::vector<std::string> names;
    FcValue value;
    FcValueBinding binding;
    for (int n = 0; FcPatternGetWithBinding(p.get(), FC_FAMILY, n, &value, &binding) == FcResultMatch; ++n) {
        // Stops at the first weaker name: a strong one behind it is not part of the leading run.
        if (binding != FcValueBindingStrong || value.type != FcTypeString)
            break;
        names.emplace_back(reinterpret_cast<const char*>(value.u.s));
    }
    return names;
}

// All families fontconfig would try for this one, in order.
std::vector<std::string> allFamilies(const std::string& family)
{
    Pattern p(FcPatternCreate());
    FcPatternAddString(p.get(), FC_FAMILY, fc(family));
    FcConfigSubstitute(nullptr, p.get(), FcMatchPattern);
    std::vector<std::string> names;
    for (int n = 0;; ++n) {
        const std::string name = stringOf(p.get(), FC_FAMILY, n);
        if (name.empty())
            break;
        names.push_back(name);
    }
    return names;
}

} // namespace

std::optional<FaceLocation> findFace(const std::string& family, bool bold, bool italic)
{
    if (!family.empty()) {
        const AddedFace* best = nullptr;
        int bestScore = -1;
        for (const AddedFile& file : addedFiles()) {
            for (const AddedFace& face : file.faces) {
                if (!hasFamily(face.pattern.get(), family))
                    continue;
                // Weight counts 2 and slant 1. Asked for bold italic, a bold upright face scores 2
                // and beats a regular italic with 1. Even a score of 0 beats the initial -1, so an
                // added face of the family wins over fontconfig whatever its style; on a tie the
                // earlier one stays.
                const int score = (face.location.bold == bold ? 2 : 0) + (face.location.italic == italic ? 1 : 0);
                if (score > bestScore) {
                    best = &face;
                    bestScore = score;
                }
            }
        }
        if (best)
            return best->location;
    }
    if (!fontconfigReady())
        return std::nullopt;
    Pattern p(FcPatternCreate());
    if (!family.empty())
        FcPatternAddString(p.get(), FC_FAMILY, fc(family));
    FcPatternAddInteger(p.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(p.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(p.get(), FC_SCALABLE, FcTrue);
    // FcFontMatch expects a pattern that has been through both substitutions, the configured rules
    // first and the defaults after them.
    FcConfigSubstitute(nullptr, p.get(), FcMatchPattern);
    FcDefaultSubstitute(p.get());
    FcResult result = FcResultNoMatch;
    Pattern match(FcFontMatch(nullptr, p.get(), &result));
    if (!match)
        return std::nullopt;
    FaceLocation location;
    location.path = stringOf(match.get(), FC_FILE);
    location.index = intOf(match.get(), FC_INDEX, 0);
    // The style is read from the match, not the request, so the caller can see which traits the
    // face lacks and must be imitated.
    location.bold = isBold(match.get());
    location.italic = isItalic(match.get());
    if (location.path.empty())
        return std::nullopt;
    return location;
}

bool isTrueTypeFamilyInstalled(const std::string& family)
{
    if (family.empty())
        return false;
    for (const AddedFile& file : addedFiles()) {
        for (const AddedFace& face : file.faces) {
            if (stringOf(face.pattern.get(), FC_FONTFORMAT) == "TrueType" && hasFamily(face.pattern.get(), family))
                return true;
        }
    }
    if (!fontconfigReady())
        return false;
    if (installedExactly(family))
        return true;
    // A metric twin stands for the family when it is installed and names the
    // family, spelled exactly so, among its own alternatives (fontconfig
    // itself compares names without regard to case).
    const std::vector<std::string> twins = strongFamilies(family);
    // Entry 0 is the family itself, which has just been checked.
    for (size_t i = 1; i < twins.size(); ++i) {
        if (!installedExactly(twins[i]))
            continue;
        for (const std::string& name : allFamilies(twins[i])) {
            if (name == family)
                return true;
        }
    }
    return false;
}

uint64_t& addedFilesChanges()
{
    static uint64_t changes = 0;
    return changes;
}

bool addFontResource(const std::string& hostPath)
{
    for (AddedFile& file : addedFiles()) {
        if (file.path == hostPath) {
            // A repeated add only raises the count: the faces stay the same, so the change counter
            // is left alone.
            ++file.count;
            return true;
        }
    }
    if (!fontconfigReady())
        return false;
    AddedFile file;
    file.path = hostPath;
    file.count = 1;
    // Starts at 1 to let the first query run; the query then writes the file's real face count
    // here, which extends the loop over a collection.
    int faces = 1;
    for (int index = 0; index < faces; ++index) {
        Pattern p(FcFreeTypeQuery(fc(hostPath), unsigned(index), nullptr, &faces));
        if (!p)
            break;
        // Skips this face only, as later faces of the file may still be TrueType.
        if (stringOf(p.get(), FC_FONTFORMAT) != "TrueType")
            continue;
        AddedFace face;
        // The style must be read before the pattern is moved away below.
        face.location = FaceLocation{hostPath, index, isBold(p.get()), isItalic(p.get())};
        face.pattern = std::move(p);
        file.faces.push_back(std::move(face));
    }
    if (file.faces.empty())
        return false;
    addedFiles().push_back(std::move(file));
    ++addedFilesChanges();
    return true;
}

bool removeFontResource(const std::string& hostPath)
{
    std::vector<AddedFile>& files = addedFiles();
    for (size_t i = 0; i < files.size(); ++i) {
        if (files[i].path != hostPath)
            continue;
        // A file added twice needs two removals; the first returns true and leaves its faces in
        // use.
        if (--files[i].count == 0) {
            files.erase(files.begin() + long(i));
            ++addedFilesChanges();
        }
        return true;
    }
    return false;
}

} // namespace host
