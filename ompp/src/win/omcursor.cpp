// Cursors: resource and system cursors, the current cursor and the
// engine's hidden flag.
#include "omcursor.h"

#include <memory>

#include "formats/necontainer.h"
#include "host/ui/cursor.h"
#include "omcanvs.h"
#include "omresource.h"
#include "omwindow.h"

namespace {

// The standard type of a cursor's single image in a container; "CURSOR"
// names the cursor directory that lists the images.
constexpr uint16_t kCursorImageType = 1;

host::HCURSOR systemCursorFor(int16_t number)
{
    switch (number) {
    case -2: return host::loadSystemCursor(host::IDC_WAIT);
    case -3: return host::loadSystemCursor(host::IDC_IBEAM);
    case -4: return host::loadSystemCursor(host::IDC_CROSS);
    default: return host::loadSystemCursor(host::IDC_ARROW);
    }
}

// The bytes of resource (type number, id) of a container held in memory;
// nothing when any structure on the way does not hold.
std::optional<formats::ByteView> findNumberedResource(formats::ByteView file, uint16_t type, uint16_t id)
{
    const auto mz = formats::readMzHeader(file);
    if (!mz)
        return std::nullopt;
    const auto neBytes = file.sub(mz->newHeaderOffset, formats::kNeHeaderSize);
    const auto ne = neBytes ? formats::readNeHeader(*neBytes) : std::nullopt;
    if (!ne)
        return std::nullopt;
    const auto span = formats::resourceTableSpan(mz->newHeaderOffset, *ne, file.size);
    const auto tableBytes = span ? file.sub(span->offset, span->length) : std::nullopt;
    const auto table = tableBytes ? formats::readResourceTable(*tableBytes) : std::nullopt;
    if (!table)
        return std::nullopt;
    size_t offset = formats::kFirstTypeOffset;
    while (const auto info = formats::readTypeInfo(*table, offset)) {
        if (info->typeId == 0)
            break;
        if (info->typeId == (formats::kIntegerIdFlag | type)) {
            for (uint16_t i = 0; i < info->resourceCount; ++i) {
                const auto entry = formats::readNameInfo(*table, *info, i);
                if (!entry || entry->id != (formats::kIntegerIdFlag | id))
                    continue;
                const auto where = formats::resourceSpan(*entry, table->alignShift, file.size);
                return where ? file.sub(where->offset, where->length) : std::nullopt;
            }
        }
        offset = info->next;
    }
    return std::nullopt;
}

// A cursor from a CURSOR resource: a cursor directory whose best image is
// looked up in the same module, or the image itself.
host::HCURSOR loadCursor(OMResource& resource)
{
    const uint8_t* data = nullptr;
    if (resource.getStatus() != OMResource::kOk || resource.lock(data) != OMResource::kOk || !data)
        return nullptr;
    const size_t size = size_t(resource.getSize());
    host::HCURSOR cursor = nullptr;
    if (const int id = host::lookupCursorIdFromDirectory(data, size)) {
        OMResourceModule* module = resource.getModule();
        std::shared_ptr<const OMResourceModule::Image> image = module ? module->image() : nullptr;
        if (image) {
            const formats::ByteView file{image->bytes.data(), image->bytes.size()};
            if (const auto bytes = findNumberedResource(file, kCursorImageType, uint16_t(id)))
                cursor = host::createCursorFromResource(bytes->data, bytes->size);
        }
    } else {
        cursor = host::createCursorFromResource(data, size);
    }
    resource.unlock();
    return cursor;
}

OMCursor& defaultCursor()
{
    // Made on first use and never destroyed: its destructor walks the
    // windows, which an exit from anywhere may already have torn down.
    static OMCursor& cursor = *new OMCursor;
    return cursor;
}

} // namespace

OMCursor::OMCursor() : number_(-1), handle_(host::loadSystemCursor(host::IDC_ARROW)) {}

OMCursor::OMCursor(int16_t number, OMResourceModule* module) : number_(number)
{
    if (number < 0) {
        handle_ = systemCursorFor(number);
        return;
    }
    if (module && module->getStatus() != OMResourceModule::kOk)
        module = nullptr;
    resource_ = new OMResource(number, "CURSOR", module);
    handle_ = loadCursor(*resource_);
    if (!handle_) {
        delete resource_;
        resource_ = nullptr;
        number_ = -1;
        handle_ = host::loadSystemCursor(host::IDC_ARROW);
    }
}

OMCursor::~OMCursor()
{
    for (OMListIterator<OMWindow> it(OMWindow::windowOrder()); it.item(); it.next()) {
        OMWndCanvas* canvas = it.item()->getCanvas();
        if (canvas && canvas->getCursor() == this)
            canvas->dropCursor();
    }
    delete resource_;
    if (!host::systemCursorId(handle_))
        host::destroyCursor(handle_);
    if (sCurrent_ == this)
        setCurrent(nullptr);
}

void OMCursor::apply(OMWndCanvas* canvas)
{
    if (!canvas || canvas->getNoCursor())
        return;
    OMWindow* active = OMWindow::getActiveWindow();
    if (active && active->getCanvas() != canvas)
        return;
    host::setCursor(handle_);
    setVisible(!sHidden_);
}

void OMCursor::hide()
{
    setVisible(false);
}

void OMCursor::show()
{
    setVisible(true);
}

void OMCursor::install(OMWndCanvas* canvas)
{
    if (sCurrent_ == this)
        return;
    setCurrent(this);
    if (canvas)
        canvas->setCursor(this);
    // Applied with or without a canvas: a trinket cursor installed on its
    // own (the trinket dialog's) takes the world's mouse moves here.
    apply(canvas);
}

void OMCursor::setCurrent(OMCursor* cursor)
{
    OMCursor* previous = current();
    OMCursor* next = cursor ? cursor : &defaultCursor();
    if (previous != next)
        previous->deselected();
    sCurrent_ = cursor;
    if (cursor)
        return;
    if (OMWindow* active = OMWindow::getActiveWindow())
        defaultCursor().apply(active->getCanvas());
}

OMCursor* OMCursor::getCurrent()
{
    return sCurrent_ == &defaultCursor() ? nullptr : sCurrent_;
}

OMCursor* OMCursor::current()
{
    return sCurrent_ ? sCurrent_ : &defaultCursor();
}

OMCursor* OMCursor::getDefault()
{
    return &defaultCursor();
}

void OMCursor::hideCursor()
{
    if (sHidden_)
        return;
    sHidden_ = true;
    current()->hide();
}

void OMCursor::showCursor()
{
    if (!sHidden_)
        return;
    sHidden_ = false;
    current()->show();
}

void OMCursor::setVisible(bool visible)
{
    const int target = visible ? 0 : -1;
    int count = host::cursorShowCount();
    while (count < target)
        count = host::showCursor(true);
    while (count > target)
        count = host::showCursor(false);
}
