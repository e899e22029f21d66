#pragma once
// Fonts: one abstract interface for measuring and drawing text, with three
// kinds behind it: TrueType faces by name (OMTTFont), the system's stock font
// (OMSysFont) and bitmap fonts from "NFNT" resources (OMNFNTFont, omnfnt.h).
// The canvas draws TrueType and system text through the font's handle and
// bitmap-font text glyph by glyph from the font's strike.
#include <cstdint>
#include <memory>
#include <string>

#include "host/drawing/font.h"
#include "omrect.h"

class OMFont {
public:
    // Style bits.
    static constexpr int32_t kBold = 1;
    static constexpr int32_t kItalic = 2;
    static constexpr int32_t kUnderline = 4;

    OMFont(const OMFont&) = delete;
    OMFont& operator=(const OMFont&) = delete;

    virtual ~OMFont();
    // Pixels above the baseline.
    virtual int32_t getAscent() const = 0;
    // Pixels below the baseline.
    virtual int32_t getDescent() const = 0;
    // Extra line spacing.
    virtual int32_t getLeading() const = 0;
    // Advance width of a zero-terminated text (0 for null).
    virtual int32_t getTextWidth(const char* text) const = 0;
    virtual int32_t getSize() const { return size_; }
    virtual int32_t getStyle() const { return style_; }
    // The text's extent relative to the pen position on the baseline.
    virtual OMRect getTextBounds(const char* text) const = 0;
    virtual void setSize(int32_t size) {}
    virtual void setStyle(int32_t style) {}
    virtual const char* className() const = 0;

    // Null when the font has no face name.
    const char* getFaceName() const { return faceName_.get(); }
    // The system font object (TrueType and system kinds); null otherwise.
    host::Font* getHandle() const { return handle_.get(); }

protected:
    OMFont() = default;
    void setFaceName(const char* name);

    std::unique_ptr<char[]> faceName_;
    std::unique_ptr<host::Font> handle_;
    int32_t size_ = 0;
    int32_t style_ = 0;
};

// A TrueType face by name, optionally installed from a ".ttf" file first.
class OMTTFont : public OMFont {
public:
    // With a file name, fileName + ".ttf" in ttfDirectory (null or empty:
    // the system folder) is installed first. The face name is kept only when
    // that family is installed; without one the system picks a face. Size 16,
    // style 0.
    explicit OMTTFont(const char* faceName, const char* fileName = nullptr, const char* ttfDirectory = nullptr,
                      const char* fotDirectory = nullptr);
    // Takes the installed font file away again.
    ~OMTTFont() override;

    int32_t getAscent() const override;
    int32_t getDescent() const override;
    int32_t getLeading() const override;
    int32_t getTextWidth(const char* text) const override;
    // top -ascent, bottom descent; left the first character's left bearing,
    // right the extent less the last character's right bearing.
    OMRect getTextBounds(const char* text) const override;
    // Both make the font anew.
    void setSize(int32_t size) override;
    void setStyle(int32_t style) override;
    const char* className() const override { return "OMTTFont"; }

    // Whether a TrueType family of exactly this name is installed.
    static bool isInstalled(const char* faceName);
    // The font file this font installed; empty when it installed none.
    const std::string& getInstalledPath() const { return installedPath_; }

private:
    void install(const char* fileName, const char* ttfDirectory);
    void createHandle();

    std::string installedPath_;
};

// The system's stock font: face "System font", fixed metrics, style 0.
class OMSysFont : public OMFont {
public:
    OMSysFont();

    int32_t getAscent() const override;
    int32_t getDescent() const override;
    int32_t getLeading() const override;
    int32_t getTextWidth(const char* text) const override;
    // (0, -ascent, text width, descent).
    OMRect getTextBounds(const char* text) const override;
    const char* className() const override { return "OMSysFont"; }
};
