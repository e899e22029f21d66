// TrueType fonts through FreeType: one face at one pixel size, rendered
// without anti-aliasing, with the metrics GDI reports for it.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <memory>
#include <vector>

#include "host/drawing/font.h"
#include "host/drawing/font_face.h"
#include "host/drawing/font_forward.h"
#include "host/drawing/font_lookup.h"

namespace host {

namespace {

// The em size of a font asked for with height 0.
constexpr int32_t kDefaultCellHeight = 16;
// Larger em sizes are drawn at this size.
constexpr int32_t kMaxEmSize = 1024;
// The slant of an italic made from an upright face (about 12 degrees).
constexpr FT_Fixed kSyntheticSlant = 0x3666;

// The FreeType library of the font back-end, made on first need and kept for
// the life of the process (faces may outlive any other owner).
FT_Library library()
{
    // A failed start is kept as null and not tried again, so loadFont() then returns null on every
    // call.
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        return FT_Init_FreeType(&l) == 0 ? l : nullptr;
    }();
    return lib;
}

// value * numerator / denominator, rounded half away from zero.
int32_t scaleRounded(int64_t value, int64_t numerator, int64_t denominator)
{
    // Gives 0 instead of dividing by zero.
    if (denominator <= 0)
        return 0;
    const int64_t product = value * numerator;
    const int64_t half = denominator / 2;
    // Division truncates toward zero, so negatives are negated, rounded and negated back: 5 / 2
    // gives (5 + 1) / 2 = 3, and -5 / 2 gives -3.
    return int32_t(product >= 0 ? (product + half) / denominator : -((-product + half) / denominator));
}

struct Glyph {
    bool ready = false;
    int32_t left = 0;     // from the pen to the image's first column
    int32_t top = 0;      // from the baseline up to the image's first row
    int32_t width = 0;
    int32_t rows = 0;
    int32_t pitch = 0;
    int32_t advance = 0;
    std::vector<uint8_t> bits;
};

// The design values GDI's metrics come from, in font units.
struct FaceMetrics {
    int32_t unitsPerEm = 2048;
    int32_t winAscent = 0;
    int32_t winDescent = 0;
    int32_t lineGap = 0;
    int32_t hheaAscender = 0;
    int32_t hheaDescender = 0;
    // Stays 0 without usable OS/2 values; the constructor then takes the advance of 'x'.
    int32_t avgCharWidth = 0;
};

// Starts from FreeType's general values and replaces them with those of the hhea and OS/2 tables
// where present, so a face lacking either table still gets a full set.
FaceMetrics readFaceMetrics(FT_Face face)
{
    FaceMetrics m;
    m.unitsPerEm = face->units_per_EM > 0 ? face->units_per_EM : 2048;
    m.hheaAscender = face->ascender;
    m.hheaDescender = face->descender;
    // FreeType's height is the distance between baselines and its descender is negative: 2355 -
    // (1854 + 434) leaves a gap of 67.
    m.lineGap = face->height - (face->ascender - face->descender);
    m.winAscent = face->ascender;
    m.winDescent = -face->descender;
    if (const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA))) {
        m.hheaAscender = hhea->Ascender;
        m.hheaDescender = hhea->Descender;
        m.lineGap = hhea->Line_Gap;
    }
    // FreeType marks a missing OS/2 table with version 0xFFFF. When both win values are 0, the
    // ascender and descender stand in for them.
    if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        os2 && os2->version != 0xFFFF && (os2->usWinAscent || os2->usWinDescent)) {
        m.winAscent = os2->usWinAscent;
        m.winDescent = os2->usWinDescent;
        m.avgCharWidth = os2->xAvgCharWidth;
    }
    // The constructor divides by this sum to turn a cell height into an em size, so it must be
    // positive.
    if (m.winAscent + m.winDescent <= 0) {
        m.winAscent = m.unitsPerEm;
        m.winDescent = 0;
    }
    return m;
}

// Owns one face, set to one pixel size in the constructor. The cached glyphs are right only while
// that size stays as it is, so nothing may resize the face later.
class TrueTypeFont : public Font {
public:
    TrueTypeFont(FT_Face face, const LogFont& logFont, const FaceLocation& location) : face_(face)
    {
        faceName_ = face->family_name ? face->family_name : "";
        const bool bold = logFont.weight >= FW_BOLD;
        // Bold and slant are imitated only when asked for and missing from the face: a bold
        // request met by a regular face is emboldened, one met by a bold face is not.
        emboldened_ = bold && !location.bold;
        slanted_ = logFont.italic && !location.italic;
        underline_ = logFont.underline;

        const FaceMetrics m = readFaceMetrics(face);
        const int32_t cell = m.winAscent + m.winDescent;
        int64_t em = 0;
        // A negative height is the em size itself, widened before negation so that the lowest
        // int32_t does not overflow. A positive one is the cell height and is converted: 16 with
        // 2048 units per em and win values 1854 and 434 gives 16 * 2048 / 2288, rounded to 14.
        if (logFont.height < 0)
            em = -int64_t(logFont.height);
        else
            em = scaleRounded(logFont.height > 0 ? logFont.height : kDefaultCellHeight, m.unitsPerEm, cell);
        em_ = int32_t(std::clamp<int64_t>(em, 1, kMaxEmSize));
        // Must come before the glyph('x') call below, which renders at the face's current size.
        FT_Set_Pixel_Sizes(face_, 0, FT_UInt(em_));

        // Ascent and descent are rounded apart and then added, so the cell always equals their
        // sum, though rounding may move it off the requested height. At em 14 the values 1854 and
        // 434 give 13 + 3 = 16.
        metrics_.ascent = scaleRounded(m.winAscent, em_, m.unitsPerEm);
        metrics_.descent = scaleRounded(m.winDescent, em_, m.unitsPerEm);
        metrics_.height = metrics_.ascent + metrics_.descent;
        metrics_.internalLeading = metrics_.height - em_;
        // GDI: max(0, line gap - ((win ascent + win descent) - (ascender - descender))).
        const int32_t gap = m.lineGap - (cell - (m.hheaAscender - m.hheaDescender));
        metrics_.externalLeading = std::max(0, scaleRounded(gap, em_, m.unitsPerEm));
        metrics_.aveCharWidth = scaleRounded(m.avgCharWidth, em_, m.unitsPerEm);
        metrics_.maxCharWidth = scaleRounded(face->bbox.xMax - face->bbox.xMin, em_, m.unitsPerEm);
        if (metrics_.aveCharWidth <= 0)
            metrics_.aveCharWidth = glyph('x').advance;
        if (emboldened_) {
            ++metrics_.aveCharWidth;
            ++metrics_.maxCharWidth;
        }

        // FreeType gives positions below the baseline as negative, hence the sign change. The
        // minimum of 1 keeps the line under the baseline and visible at small sizes.
        underlineOffset_ = std::max(1, scaleRounded(-face->underline_position, em_, m.unitsPerEm));
        underlineThickness_ = std::max(1, scaleRounded(face->underline_thickness, em_, m.unitsPerEm));
    }

    ~TrueTypeFont() override { FT_Done_Face(face_); }
    // A copy would release the same face twice.
    TrueTypeFont(const TrueTypeFont&) = delete;
    TrueTypeFont& operator=(const TrueTypeFont&) = delete;

    const std::string& faceName() const override { return faceName_; }
    const TextMetrics& metrics() const override { return metrics_; }

    // Sums in 64 bits and caps the result, so a very long text gives INT32_MAX and not a wrapped
    // number.
    int32_t textExtent(const char* text, size_t length) const override
    {
        int64_t width = 0;
        for (size_t i = 0; i < length; ++i)
            width += glyph(uint8_t(text[i])).advance;
        return int32_t(std::min<int64_t>(width, INT32_MAX));
    }

    AbcWidths charAbcWidths(uint8_t character) const override
    {
        const Glyph& g = glyph(character);
        if (g.width == 0)
            return AbcWidths{0, 0, g.advance};
        // The three add up to the advance: left 1, width 6 and advance 8 give 1, 6, 1. The last is
        // negative when the image reaches past the advance, as a slanted letter can.
        return AbcWidths{g.left, g.width, g.advance - g.left - g.width};
    }

    void drawText(PixelBuffer& dst, int32_t x, int32_t y, const char* text, size_t length, ColorRef color,
                  const Region* clip) const override
    {
        const std::optional<TextInk> ink = textInk(dst, color, clip);
        if (!ink)
            return;
        // y is the top of the cell, while glyph images are placed from the baseline.
        const int64_t baseline = int64_t(y) + metrics_.ascent;
        int64_t pen = x;
        for (size_t i = 0; i < length; ++i) {
            const Glyph& g = glyph(uint8_t(text[i]));
            const int64_t gx = pen + g.left;
            const int64_t gy = baseline - g.top;
            if (gx > INT32_MAX || gy > INT32_MAX || gy < INT32_MIN)
                break;
            // A glyph too far left for a 32-bit coordinate is skipped, but the pen still advances,
            // since later glyphs may come into range.
            if (gx >= INT32_MIN)
                drawMonoImage(dst, int32_t(gx), int32_t(gy), g.bits.data(), g.pitch, g.width, g.rows, ink->value,
                              ink->area);
            pen += g.advance;
        }
        // Runs from the start to where the pen stopped, so blanks are underlined as well.
        if (underline_)
            drawUnderline(dst, x, pen, baseline, ink->value, ink->area);
    }

private:
    void drawUnderline(PixelBuffer& dst, int64_t from, int64_t to, int64_t baseline, uint32_t value,
                       const std::vector<RegionRect>& area) const
    {
        // With baseline 13, offset 1 and thickness 1 only row 14 is filled. The line is cut to
        // each rectangle in 64 bits first, so the casts to int32_t below cannot lose anything.
        const int64_t top = baseline + underlineOffset_;
        const int64_t bottom = top + underlineThickness_;
        for (const RegionRect& r : area) {
            const int64_t left = std::max<int64_t>(r.left, from);
            const int64_t right = std::min<int64_t>(r.right, to);
            for (int64_t py = std::max<int64_t>(r.top, top); py < std::min<int64_t>(r.bottom, bottom); ++py) {
                for (int64_t px = left; px < right; ++px)
                    dst.setPixel(int32_t(px), int32_t(py), value);
            }
        }
    }

    // Renders on first use. The array never moves, so the reference holds as long as the font;
    // const methods therefore write to the cache and to the face's glyph slot.
    const Glyph& glyph(uint8_t character) const
    {
        Glyph& g = glyphs_[character];
        if (!g.ready)
            render(character, g);
        return g;
    }

    void render(uint8_t character, Glyph& g) const
    {
        // Set before the steps that can fail, so a failing glyph is tried once and then stays
        // without an image.
        g.ready = true;
        // A character the face lacks gives index 0, the face's own missing-glyph shape.
        const FT_UInt index = FT_Get_Char_Index(face_, unicodeOfAnsi(character));
        if (FT_Load_Glyph(face_, index, FT_LOAD_TARGET_MONO) != 0)
            return;
        FT_GlyphSlot slot = face_->glyph;
        // Advances are in 64ths of a pixel; adding 32 rounds to the nearest: 470 gives 502 >> 6 =
        // 7.
        g.advance = int32_t((slot->advance.x + 32) >> 6);
        // A bitmap embedded in the font has no outline to change, so it keeps its own style.
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            if (emboldened_) {
                // 64 units are one pixel, added in width only, and the advance grows with it.
                FT_Outline_EmboldenXY(&slot->outline, 64, 0);
                ++g.advance;
            }
            if (slanted_) {
                // Moves each point right by about 0.21 of its height: 10 pixels up shifts by about
                // 2, while the baseline stays put.
                FT_Matrix shear{0x10000, kSyntheticSlant, 0, 0x10000};
                FT_Outline_Transform(&slot->outline, &shear);
            }
        }
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0)
            return;
        const FT_Bitmap& bitmap = slot->bitmap;
        // Embedded bitmaps may have other depths, whose bytes would be misread as single bits.
        if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO || !bitmap.buffer || bitmap.width == 0 || bitmap.rows == 0)
            return;
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.width = int32_t(bitmap.width);
        g.rows = int32_t(bitmap.rows);
        g.pitch = (g.width + 7) / 8;
        g.bits.assign(size_t(g.pitch) * size_t(g.rows), 0);
        const int32_t sourcePitch = std::abs(bitmap.pitch);
        for (int32_t row = 0; row < g.rows; ++row) {
            // A negative pitch stores the bottom row first.
            const int32_t from = bitmap.pitch >= 0 ? row : g.rows - 1 - row;
            // The slot is reused by the next glyph loaded, so the image is copied. FreeType may
            // pad its rows, and the smaller pitch keeps the copy inside both.
            std::copy_n(bitmap.buffer + size_t(from) * size_t(sourcePitch), std::min(sourcePitch, g.pitch),
                        g.bits.begin() + long(row) * g.pitch);
        }
        // A blank (a space) has no image, whatever box the renderer gave it.
        if (std::all_of(g.bits.begin(), g.bits.end(), [](uint8_t b) { return b == 0; })) {
            // The advance is kept, because a space still moves the pen.
            g.left = g.top = g.width = g.rows = g.pitch = 0;
            g.bits.clear();
        }
    }

    FT_Face face_;
    std::string faceName_;
    TextMetrics metrics_;
    int32_t em_ = 0;
    bool emboldened_ = false;
    bool slanted_ = false;
    bool underline_ = false;
    int32_t underlineOffset_ = 1;
    int32_t underlineThickness_ = 1;
    // Glyphs are rendered when first used.
    mutable std::array<Glyph, 256> glyphs_;
};

// Loaded fonts by face name, size, weight and style, so that a program that
// makes a font around every text it draws matches and loads the face once.
// Forgotten when the added font files change; bounded, as the programs
// use a handful of fonts.
struct FontCache {
    static constexpr size_t kMaxFonts = 64;
    struct Entry {
        LogFont key;
        std::shared_ptr<const Font> font;
    };
    uint64_t filesChanges = 0;
    // In loading order, oldest first; a hit does not move its entry.
    std::vector<Entry> entries;
};

FontCache& fontCache()
{
    // Never destroyed, so no cached face is released during process exit.
    static FontCache& cache = *new FontCache();
    return cache;
}

// Must cover every field that loadFont() and the TrueTypeFont constructor read, or one description
// would be handed the other's font.
bool sameDescription(const LogFont& a, const LogFont& b)
{
    return a.height == b.height && a.weight == b.weight && a.italic == b.italic && a.underline == b.underline &&
           a.faceName == b.faceName;
}

std::unique_ptr<Font> loadFont(const LogFont& logFont)
{
    FT_Library lib = library();
    if (!lib)
        return nullptr;
    const bool bold = logFont.weight >= FW_BOLD;
    std::optional<FaceLocation> location = findFace(logFont.faceName, bold, logFont.italic);
    // An empty name passes over the added files and asks fontconfig for its default face.
    if (!location)
        location = findFace("", bold, logFont.italic);
    if (!location)
        return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(lib, location->path.c_str(), location->index, &face) != 0)
        return nullptr;
    if (!FT_IS_SCALABLE(face)) {
        // No font object owns the face yet, so it is released by hand; past this point
        // TrueTypeFont does it.
        FT_Done_Face(face);
        return nullptr;
    }
    return std::make_unique<TrueTypeFont>(face, logFont, *location);
}

} // namespace

std::unique_ptr<Font> createFont(const LogFont& logFont)
{
    FontCache& cache = fontCache();
    if (cache.filesChanges != addedFilesChanges()) {
        // Handles given out earlier keep their fonts alive, as they share ownership with the
        // cache.
        cache.entries.clear();
        cache.filesChanges = addedFilesChanges();
    }
    for (const FontCache::Entry& entry : cache.entries) {
        if (sameDescription(entry.key, logFont))
            return std::make_unique<ForwardingFont>(entry.font);
    }
    std::shared_ptr<const Font> font = loadFont(logFont);
    // Failures are not cached, so the next request tries again.
    if (!font)
        return nullptr;
    // Drops the oldest entry before adding, which keeps the cache at 64 fonts or fewer.
    if (cache.entries.size() >= FontCache::kMaxFonts)
        cache.entries.erase(cache.entries.begin());
    cache.entries.push_back(FontCache::Entry{logFont, font});
    return std::make_unique<ForwardingFont>(std::move(font));
}

} // namespace host
