#pragma once
// The input stream over a resource of a module: the program itself or a
// resource library (omresource.h).
#include <cstdint>
#include <memory>

#include "omistream.h"

class OMResource;
class OMResourceModule;

class OMIStreamRes : public OMIStream {
public:
    // id 1 ... 32767; typeName a standard name ("DIALOG") or another name;
    // module null for the program itself. The length is the resource's size
    // (0 when it is not found). Unusable arguments give an empty stream.
    OMIStreamRes(int32_t id, const char* typeName, OMResourceModule* module = nullptr,
                 int32_t size = -1, void* buffer = nullptr, int32_t bufferCapacity = 0);
    OMIStreamRes(const OMIStreamRes& other);
    ~OMIStreamRes() override;

    const char* className() const override { return "OMIStreamRes"; }
    int32_t deliver() override;
    void close() override;
    OMIStream* clone() const override;

    int32_t getId() const { return id_; }
    const char* getTypeName() const { return typeName_.get(); }
    OMResourceModule* getModule() const { return module_; }

private:
    // Loads and locks the resource; false when it cannot be had.
    bool loadResource();
    void releaseResource();

    uint16_t id_ = 0;
    std::unique_ptr<char[]> typeName_;
    OMResourceModule* module_ = nullptr;
    OMResource* resource_ = nullptr;     // while the data is mapped
    const uint8_t* resourceData_ = nullptr;
};
