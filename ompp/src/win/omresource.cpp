// Resources of a module, found by number and type in its container.
#include "omresource.h"

#include <algorithm>

namespace {

bool gLockOnLoad = true;

} // namespace

OMResource::OMResource(int32_t id, const char* typeName, OMResourceModule* module)
    : module_(module ? module : OMResourceModule::defaultModule()) {
    // Listed before any early return, so that even a resource that was not found is told when its
    // module goes away.
    module_->resources_.push_back(this);
    if (module_->getStatus() != OMResourceModule::kOk)
        return;
    std::shared_ptr<const OMResourceModule::Image> image = module_->image();
    if (!image || !typeName || !*typeName)
        return;
    // Only the low 16 bits of the number count: 0x10005 looks up resource 5.
    const OMContainer::Location location = image->container.findResource(id & 0xFFFF, typeName);
    if (!location.found)
        return;
    // Holding the image keeps data_ valid, since it points into the image's bytes and not at a
    // copy.
    handle_ = std::move(image);
    size_ = location.length;
    data_ = handle_->bytes.data() + location.offset;
    status_ = kOk;
    if (gLockOnLoad) {
        const uint8_t* data = nullptr;
        lock(data);
    }
}

OMResource::~OMResource() {
    // The data goes with the last holder of the module's image.
    if (module_)
        std::erase(module_->resources_, this);
}

// Hands out a pointer into the shared image, so the caller must not use it once the last holder of
// that image is gone.
int32_t OMResource::lock(const uint8_t*& data) {
    status_ = kLockFailed;
    data = nullptr;
    if (handle_) {
        data = data_;
        status_ = kOk;
    }
    ++lockCount_;
    return status_;
}

// From a count of 1, the first unlock reaches 0 and succeeds; a second reaches -1 and reports
// kNotLocked.
int32_t OMResource::unlock() {
    status_ = kNotLocked;
    if (handle_) {
        --lockCount_;
        if (lockCount_ >= 0)
            status_ = kOk;
    }
    return status_;
}

bool OMResource::sizeOf(int32_t id, const char* typeName, OMResourceModule* module, int32_t& size) {
    setLockOnLoad(false);
    bool found = false;
    {
        // A temporary resource does the lookup, with locking off because only its length is
        // wanted. It leaves the module's list again at the end of this block.
        OMResource resource(id, typeName, module);
        found = resource.getStatus() == kOk;
        size = found ? resource.getSize() : 0;
    }
    setLockOnLoad(true);
    return found;
}

uint16_t OMResource::typeIdFromName(const char* name) {
    return OMContainer::standardTypeNumber(name);
}

const char* OMResource::typeNameFromId(uint16_t number, bool* found) {
    const char* name = OMContainer::standardTypeName(number);
    if (found)
        *found = name != nullptr;
    return name;
}

void OMResource::setLockOnLoad(bool on) {
    gLockOnLoad = on;
}

bool OMResource::lockOnLoad() {
    return gLockOnLoad;
}
