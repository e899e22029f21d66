#include "host/drawing/fontconfig_ready.h"

#include <fontconfig/fontconfig.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
#define QV_LEAK_CHECKED 1
#endif
#endif

namespace host {

bool fontconfigReady()
{
    static const bool ready = [] {
#ifdef QV_LEAK_CHECKED
        // fontconfig's configuration parse drops a few blocks it never
        // frees. Made while leak checking is off, they are not reported at
        // every exit of a sanitized program, which would start the
        // symbolizer each time only to match the suppression.
        __lsan::ScopedDisabler unchecked;
#endif
        return FcInit() == FcTrue;
    }();
    return ready;
}

} // namespace host
