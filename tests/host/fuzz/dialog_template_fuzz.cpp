// libFuzzer target: arbitrary bytes as a DIALOG template, read and laid out.
#include <cstddef>
#include <cstdint>

#include "host/ui/dialog_layout.h"
#include "host/ui/dialog_template.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto t = host::parseDialogTemplate(data, size);
    if (!t)
        return 0;
    // With an owner's corner given, the layout also runs its arithmetic for placing a dialog
    // relative to an owner.
    const host::POINT owner{13, 17};
    const host::DialogLayout layout =
        host::layoutDialog(*t, host::DialogBaseUnits{7, 15}, &owner, host::RECT{0, 0, 640, 480});
    // Volatile, so the compiler must keep the sums below, which read the rectangles and the sizes
    // of the items' titles and creation data.
    volatile int32_t sink = layout.window.right;
    for (const host::RECT& r : layout.items)
        sink = sink + r.right;
    for (const host::DialogItemTemplate& item : t->items)
        sink = sink + int32_t(item.title.text.size() + item.creationData.size());
    (void)sink;
    return 0;
}
