// Monochrome glyphs of one face file through FreeType; the face found by
// name through fontconfig.
#include "host/drawing/mono_face.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>

#include "host/drawing/fontconfig_ready.h"

namespace host {

namespace {

constexpr int32_t kMaxPixelSize = 1024;

} // namespace

// Owns the FreeType handles. Each stays null until its call has succeeded, so the destructor can
// run after a failure at whatever step of open and releases just what was obtained.
struct MonoFace::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;

    ~Impl()
    {
        // The face goes first: FT_Done_FreeType also destroys the faces opened from the library,
        // so releasing one afterwards would touch freed memory.
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
};

MonoFace::MonoFace(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// Defaulted here and not in the header because unique_ptr needs the complete Impl to delete it.
MonoFace::~MonoFace() = default;

std::unique_ptr<MonoFace> MonoFace::open(const std::string& path, int32_t pixelSize, std::string& error)
{
    if (pixelSize < 1 || pixelSize > kMaxPixelSize) {
        error = "a pixel size of 1 to " + std::to_string(kMaxPixelSize);
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    // From here on an early return lets impl clean up. A handle whose call failed is set back to
    // null so that the destructor passes over it.
    if (FT_Init_FreeType(&impl->library) != 0) {
        impl->library = nullptr;
        error = "FreeType cannot start";
        return nullptr;
    }
    // Index 0 takes the first face when the file is a collection of several.
    if (FT_New_Face(impl->library, path.c_str(), 0, &impl->face) != 0) {
        impl->face = nullptr;
        error = "FreeType cannot open " + path;
        return nullptr;
    }
    // Faces made only of bitmaps are refused. The width of 0 tells FreeType to use the same size
    // as the height.
    if (!FT_IS_SCALABLE(impl->face) || FT_Set_Pixel_Sizes(impl->face, 0, FT_UInt(pixelSize)) != 0) {
        error = path + " holds no outline face";
        return nullptr;
    }
    // make_unique cannot reach the private constructor, hence the plain new.
    return std::unique_ptr<MonoFace>(new MonoFace(std::move(impl)));
}

// FreeType measures in 64ths of a pixel, so an ascender of 832 gives 832 >> 6 = 13. A negative one
// counts as 0.
int32_t MonoFace::ascent() const
{
    return int32_t(std::max<FT_Pos>(0, impl_->face->size->metrics.ascender) >> 6);
}

// FreeType's descender is normally negative, below the baseline, so the sign is turned: -256 gives
// 4. A positive one gives 0.
int32_t MonoFace::descent() const
{
    return int32_t(std::max<FT_Pos>(0, -impl_->face->size->metrics.descender) >> 6);
}

// Renders into the face's single glyph slot, then unpacks the bits into one byte per pixel. Though
// const, each call overwrites that slot, so two calls on one MonoFace must not run at the same
// time.
bool MonoFace::glyph(uint32_t unicode, MonoGlyph& out) const
{
    out = MonoGlyph();
    FT_Face face = impl_->face;
    const FT_UInt index = FT_Get_Char_Index(face, unicode);
    // Index 0 is FreeType's answer for a character the face does not map. On this and on a failed
    // load or rendering, out stays reset.
    if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_TARGET_MONO) != 0 ||
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) != 0)
        return false;
    const FT_GlyphSlot slot = face->glyph;
    // Rounds 64ths to the nearest pixel: 610 gives 642 >> 6 = 10, while 600 gives 632 >> 6 = 9.
    out.advance = int32_t((slot->advance.x + 32) >> 6);
    const FT_Bitmap& bitmap = slot->bitmap;
    // No image is still success: the caller gets the advance with empty ink.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO || !bitmap.buffer || bitmap.width == 0 || bitmap.rows == 0)
        return true;
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    out.width = int32_t(bitmap.width);
    out.rows = int32_t(bitmap.rows);
    out.ink.assign(size_t(out.width) * size_t(out.rows), 0);
    bool any = false;
    const int32_t pitch = std::abs(bitmap.pitch);
    for (int32_t row = 0; row < out.rows; ++row) {
        // A negative pitch stores the bottom row first.
        const uint8_t* bits = bitmap.buffer + size_t(bitmap.pitch >= 0 ? row : out.rows - 1 - row) * size_t(pitch);
        for (int32_t x = 0; x < out.width; ++x) {
            // The leftmost pixel is the highest bit of its byte: x = 10 reads byte 1, shifted
            // right by 5.
            const uint8_t bit = (bits[x >> 3] >> (7 - (x & 7))) & 1;
            out.ink[size_t(row) * size_t(out.width) + size_t(x)] = bit;
            any = any || bit;
        }
    }
    // A blank (a space) has no image, whatever box the renderer gave it.
    if (!any) {
        // The whole glyph is reset, so width and rows agree with the empty ink; only the advance
        // is kept.
        const int32_t advance = out.advance;
        out = MonoGlyph();
        out.advance = advance;
    }
    return true;
}

// Searches by PostScript name first and tries the family name only when that pass found nothing.
// Within a pass the candidate with the highest style score wins.
std::optional<std::string> fontFileOf(const std::string& face)
{
    if (face.empty() || !fontconfigReady())
        return std::nullopt;
    const auto* name = reinterpret_cast<const FcChar8*>(face.c_str());
    std::optional<std::string> best;
    int bestScore = -1;
    for (const char* object : {FC_POSTSCRIPT_NAME, FC_FAMILY}) {
        FcPattern* query = FcPatternCreate();
        FcPatternAddString(query, object, name);
        // The listed patterns carry only the properties named here, so the ones read below must be
        // in this set.
        FcObjectSet* objects = FcObjectSetBuild(object, FC_FILE, FC_WEIGHT, FC_SLANT, nullptr);
        FcFontSet* set = FcFontList(nullptr, query, objects);
        FcObjectSetDestroy(objects);
        FcPatternDestroy(query);
        for (int i = 0; set && i < set->nfont; ++i) {
            const FcPattern* p = set->fonts[i];
            // fontconfig compares names without case or blanks; the name
            // must be the face's own.
            bool exact = false;
            FcChar8* value = nullptr;
            // A face can hold several names, for instance one per language; one exact match among
            // them is enough.
            for (int n = 0; FcPatternGetString(p, object, n, &value) == FcResultMatch; ++n)
                exact = exact || (value && face == reinterpret_cast<const char*>(value));
            FcChar8* file = nullptr;
            if (!exact || FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch || !file)
                continue;
            // A face that gives no weight or slant keeps these defaults and so counts as regular.
            int weight = FC_WEIGHT_REGULAR;
            int slant = FC_SLANT_ROMAN;
            FcPatternGetInteger(p, FC_WEIGHT, 0, &weight);
            FcPatternGetInteger(p, FC_SLANT, 0, &slant);
            // Weight outranks slant: regular upright scores 3, regular italic 2, bold upright 1
            // and bold italic 0, which still beats the starting -1.
            const int score = (weight == FC_WEIGHT_REGULAR ? 2 : 0) + (slant == FC_SLANT_ROMAN ? 1 : 0);
            // Copied because the string belongs to the pattern, which goes away with the set.
            const std::string path = reinterpret_cast<const char*>(file);
            // The best style, then the first file by name, so the choice
            // does not depend on fontconfig's order.
            if (score > bestScore || (score == bestScore && path < *best)) {
                best = path;
                bestScore = score;
            }
        }
        if (set)
            FcFontSetDestroy(set);
        if (best)
            break;
    }
    return best;
}

// The version is asked of a running library, so a short-lived one is started just for this;
// "unknown" means it did not start.
std::string freeTypeVersion()
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return "unknown";
    FT_Int major = 0;
    FT_Int minor = 0;
    FT_Int patch = 0;
    FT_Library_Version(library, &major, &minor, &patch);
    FT_Done_FreeType(library);
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

} // namespace host
