// The font base and the system's stock font.
#include "omfont.h"

#include <cstring>

#include "omapp.h"
#include "omdebug.h"
#include "omtext.h"

// Keeps a font's face name as an owned copy and answers the system font's metrics and text extents
// from its host handle. Without a handle, the metric queries answer 0.
OMFont::~OMFont() = default;

void OMFont::setFaceName(const char* name)
{
    if (!name) {
        faceName_.reset();
        return;
    }
    faceName_ = OMCopyText(name);
}

OMSysFont::OMSysFont()
{
    if (!OMApp::isInitialized()) {
        OMDebugError("OMSysFont made before the library is initialised");
        return;
    }
    setFaceName("System font");
    handle_ = host::createSystemFont();
    // The three getters read handle_, so it must be set first; ascent 13, descent 3 and leading 1
    // give size 17.
    size_ = getAscent() + getDescent() + getLeading();
}

int32_t OMSysFont::getAscent() const
{
    return handle_ ? handle_->metrics().ascent : 0;
}

int32_t OMSysFont::getDescent() const
{
    return handle_ ? handle_->metrics().descent : 0;
}

int32_t OMSysFont::getLeading() const
{
    return handle_ ? handle_->metrics().externalLeading : 0;
}

int32_t OMSysFont::getTextWidth(const char* text) const
{
    return handle_ && text ? handle_->textExtent(text, std::strlen(text)) : 0;
}

OMRect OMSysFont::getTextBounds(const char* text) const
{
    return OMRect(0, -getAscent(), getTextWidth(text), getDescent());
}
