// TrueType fonts by face name.
#include <cstring>
#include <optional>
#include <string>

#include "host/system/paths.h"
#include "host/system/settings.h"
#include "omapp.h"
#include "omdebug.h"
#include "omfont.h"

namespace {

constexpr int32_t kDefaultSize = 16;

// The host path of fileName + ".ttf" in the folder (a Windows path), or in
// the system folder when none is given.
std::optional<std::string> fontFilePath(const char* fileName, const char* ttfDirectory)
{
    const std::string file = std::string(fileName) + ".ttf";
    if (!ttfDirectory || !*ttfDirectory)
        return host::matchUnder(host::settings().windowsFolder(), "SYSTEM\\" + file);
    std::string folder = ttfDirectory;
    if (folder.back() != '\\')
        folder += '\\';
    return host::paths().toHost(folder + file);
}

} // namespace

OMTTFont::OMTTFont(const char* faceName, const char* fileName, const char* ttfDirectory, const char* fotDirectory)
{
    // There are no ".fot" resource files here: the ".ttf" file itself is
    // added to the system's fonts, so fotDirectory has nothing to hold.
    (void)fotDirectory;
    if (!OMApp::isInitialized()) {
        OMDebugError("OMTTFont made before the library is initialised");
        return;
    }
    if (fileName && *fileName)
        install(fileName, ttfDirectory);
    if (faceName && isInstalled(faceName))
        setFaceName(faceName);
    size_ = kDefaultSize;
    style_ = 0;
    createHandle();
}

OMTTFont::~OMTTFont()
{
    handle_.reset();
    if (!installedPath_.empty())
        host::removeFontResource(installedPath_);
}

void OMTTFont::install(const char* fileName, const char* ttfDirectory)
{
    const std::optional<std::string> path = fontFilePath(fileName, ttfDirectory);
    if (path && host::addFontResource(*path))
        installedPath_ = *path;
}

bool OMTTFont::isInstalled(const char* faceName)
{
    return faceName && host::isTrueTypeFamilyInstalled(faceName);
}

void OMTTFont::createHandle()
{
    if (!OMApp::isInitialized())
        return;
    host::LogFont logFont;
    // A negative height asks for the character height, not the cell's.
    logFont.height = size_ == INT32_MIN ? INT32_MAX : -size_;
    logFont.weight = (style_ & kBold) ? host::FW_BOLD : host::FW_DONTCARE;
    logFont.italic = (style_ & kItalic) != 0;
    logFont.underline = (style_ & kUnderline) != 0;
    if (faceName_)
        logFont.faceName = faceName_.get();
    handle_ = host::createFont(logFont);
}

void OMTTFont::setSize(int32_t size)
{
    size_ = size;
    createHandle();
}

void OMTTFont::setStyle(int32_t style)
{
    style_ = style;
    createHandle();
}

int32_t OMTTFont::getAscent() const
{
    return handle_ ? handle_->metrics().ascent : 0;
}

int32_t OMTTFont::getDescent() const
{
    return handle_ ? handle_->metrics().descent : 0;
}

int32_t OMTTFont::getLeading() const
{
    return handle_ ? handle_->metrics().externalLeading : 0;
}

int32_t OMTTFont::getTextWidth(const char* text) const
{
    return handle_ && text ? handle_->textExtent(text, std::strlen(text)) : 0;
}

OMRect OMTTFont::getTextBounds(const char* text) const
{
    OMRect bounds(0, -getAscent(), 0, getDescent());
    if (!handle_ || !text || !*text)
        return bounds;
    const size_t length = std::strlen(text);
    bounds.setLeft(handle_->charAbcWidths(uint8_t(text[0])).a);
    bounds.setRight(handle_->textExtent(text, length) - handle_->charAbcWidths(uint8_t(text[length - 1])).c);
    return bounds;
}
