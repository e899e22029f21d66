#pragma once
// Resources of a module: the program itself or a resource library. Here a
// module's resources are a resource container read as data: the program's
// own container lies beside its file (host/system/program_resources.h), a
// library is found through the search path. No code is ever loaded.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "omcontainer.h"

class OMResource;

class OMResourceModule {
public:
    enum Status : int32_t { kOk = 0, kCannotLoad = 5, kMissing = 7 };

    // A module over a resource library found through the search path: status
    // 7 when the name cannot be resolved or the file is missing, 5 when it is
    // not a resource container. A null or empty name gives the program.
    explicit OMResourceModule(const char* fileName = nullptr);
    // Unloads the library; resources still made from it keep their data and
    // no longer refer to the module.
    ~OMResourceModule();
    OMResourceModule(const OMResourceModule&) = delete;
    OMResourceModule& operator=(const OMResourceModule&) = delete;

    // The module of the program itself, made on first need.
    static OMResourceModule* defaultModule();
    // Deletes the default module (the module's clean-up).
    static void deleteDefaultModule();
    // The modules that exist, in order of making.
    static const std::vector<OMResourceModule*>& modules();

    int32_t getStatus() const { return status_; }
    // The library's name as given; empty for the program.
    const char* getFileName() const { return fileName_.c_str(); }
    bool isProgram() const { return program_; }
    // The resources made from this module and not yet deleted.
    const std::vector<OMResource*>& resources() const { return resources_; }

    // The loaded container: its bytes and the lookup over them.
    struct Image {
        std::vector<uint8_t> bytes;
        OMContainer container;
    };
    // The program's image is loaded on first need; null when there is none.
    std::shared_ptr<const Image> image();

private:
    friend class OMResource;

    bool program_ = false;
    int32_t status_ = kOk;
    std::shared_ptr<const Image> image_;
    std::string fileName_;
    std::vector<OMResource*> resources_;
};

class OMResource {
public:
    enum Status : int32_t { kOk = 0, kNotFound = 1, kLockFailed = 3, kNotLocked = 4 };

    // Finds and loads resource (id, typeName) of a module (the program when
    // module is null); locks it at once while lock-on-load is on.
    OMResource(int32_t id, const char* typeName, OMResourceModule* module = nullptr);
    ~OMResource();
    OMResource(const OMResource&) = delete;
    OMResource& operator=(const OMResource&) = delete;

    // The data pointer (null when not loaded); the new status.
    int32_t lock(const uint8_t*& data);
    int32_t unlock();

    int32_t getStatus() const { return status_; }
    int32_t getSize() const { return size_; }
    int32_t getLockCount() const { return lockCount_; }
    OMResourceModule* getModule() const { return module_; }

    // Whether a module resource exists, and its size, without locking it.
    static bool sizeOf(int32_t id, const char* typeName, OMResourceModule* module, int32_t& size);

    // The standard type table: the number of a standard name, 0 for any
    // other name (which stands for itself).
    static uint16_t typeIdFromName(const char* name);
    // The standard name of a number; null (found false) for any other.
    static const char* typeNameFromId(uint16_t number, bool* found = nullptr);

    // Resources lock their data as they load while this is on (the default).
    static void setLockOnLoad(bool on);
    static bool lockOnLoad();

private:
    friend class OMResourceModule;

    int32_t status_ = kNotFound;
    std::shared_ptr<const OMResourceModule::Image> handle_;  // the loaded resource's image
    const uint8_t* data_ = nullptr;
    int32_t lockCount_ = 0;
    OMResourceModule* module_ = nullptr;
    int32_t size_ = 0;
};
