// Resource modules: the program's own resource container or a resource
// library, each read whole as data.
#include "omresource.h"

#include "omapp.h"
#include "ommodule.h"
#include "omsearch.h"
#include "host/system/paths.h"
#include "host/system/program_resources.h"

#include <algorithm>
#include <cstdio>

namespace {

// Never destroyed: an exit from inside the engine may still reach them.
std::vector<OMResourceModule*>& moduleList() {
    static auto* list = new std::vector<OMResourceModule*>;
    return *list;
}

OMResourceModule*& defaultModuleSlot() {
    static OMResourceModule* module = nullptr;
    return module;
}

std::shared_ptr<OMResourceModule::Image> makeImage(std::vector<uint8_t> bytes) {
    auto image = std::make_shared<OMResourceModule::Image>();
    image->bytes = std::move(bytes);
    image->container = OMContainer::overFile({image->bytes.data(), image->bytes.size()});
    return image;
}

// The whole file, or nothing when it cannot be opened or read.
bool readWhole(std::FILE* file, std::vector<uint8_t>& bytes) {
    if (std::fseek(file, 0, SEEK_END) != 0)
        return false;
    const long size = std::ftell(file);
    if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0)
        return false;
    bytes.resize(size_t(size));
    return std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

std::string programFile() {
    const host::Instance* instance = OMApp::getInstanceHandle();
    if (instance && !instance->programFile.empty())
        return instance->programFile;
    return host::runningProgramFile();
}

OMModule resourceModule(nullptr, &OMResourceModule::deleteDefaultModule);

} // namespace

OMResourceModule::OMResourceModule(const char* fileName) {
    moduleList().push_back(this);
    if (!fileName || !*fileName) {
        program_ = true;
        return;
    }
    std::unique_ptr<char[]> path = OMSearchPath::resolve(fileName);
    std::FILE* file = path ? host::openFile(path.get(), "rb") : nullptr;
    if (!file) {
        status_ = kMissing;
        return;
    }
    std::vector<uint8_t> bytes;
    const bool read = readWhole(file, bytes);
    std::fclose(file);
    auto image = read ? makeImage(std::move(bytes)) : nullptr;
    if (!image || !image->container.hasTypes()) {
        status_ = kCannotLoad;
        return;
    }
    image_ = std::move(image);
    fileName_ = fileName;
}

OMResourceModule::~OMResourceModule() {
    std::erase(moduleList(), this);
    if (defaultModuleSlot() == this)
        defaultModuleSlot() = nullptr;
    // Resources that outlive the module keep their data (they share the
    // image) and forget the module, so their own end does not reach it.
    for (OMResource* resource : resources_)
        resource->module_ = nullptr;
    resources_.clear();
}

OMResourceModule* OMResourceModule::defaultModule() {
    OMResourceModule*& module = defaultModuleSlot();
    if (!module)
        module = new OMResourceModule(nullptr);
    return module;
}

void OMResourceModule::deleteDefaultModule() {
    delete defaultModuleSlot();
}

const std::vector<OMResourceModule*>& OMResourceModule::modules() {
    return moduleList();
}

std::shared_ptr<const OMResourceModule::Image> OMResourceModule::image() {
    if (program_ && !image_) {
        std::vector<uint8_t> bytes = host::readProgramResources(programFile());
        if (!bytes.empty())
            image_ = makeImage(std::move(bytes));
    }
    return image_;
}
