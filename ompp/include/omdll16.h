#pragma once
// Resource container files (16-bit executable-format files used only for
// their resources): the operations that list and find resources by file
// name, the per-file cache of parsed headers, and OMIStreamDLL16, the input
// stream over one resource of such a file.
//
// A file is read from the named file registry's memory when the registry
// holds it, else through its cache record when it has one (opened with
// openFile), else opened for the one operation. Damaged files read as
// containers without resources; nothing here is ever shown to the user.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "omistreamnamed.h"


class OMIStreamDLL16 : public OMIStreamNamed {
public:
    // A stream over resource (id, typeName) of the container fileName; size
    // and buffer as for every stream. An id below 1, a null or empty name, a
    // size below -1 or a resource that is not found give an empty stream.
    OMIStreamDLL16(int32_t id, const char* typeName, const char* fileName, int32_t size = -1,
                   void* buffer = nullptr, int32_t bufferCapacity = 0);
    OMIStreamDLL16(const OMIStreamDLL16& other);

    const char* className() const override { return "OMIStreamDLL16"; }
    OMIStream* clone() const override { return cloneOf(*this); }

    const char* getTypeName() const { return typeName_.get(); }
    int32_t getId() const { return id_; }
    int32_t getFileOffset() const { return fileOffset_; }

    // One more use of the file's cache record (made on first use); with
    // preload its headers and tables are read now. Nothing when the named
    // file registry holds the file.
    static void openFile(const char* fileName, bool preload);
    // One use less; the last closes the record's file and frees its blocks.
    static void closeFile(const char* fileName);
    // The uses of a file's cache record, 0 when it has none.
    static int32_t fileUseCount(const char* fileName);
    // Forgets a cache record's parsed blocks and closes its file, so that
    // the next operation reads the file again (a disc put back in).
    static void reloadFile(const char* fileName);
    // Closes every cache record (the module's clean-up and tests).
    static void closeAllFiles();

    struct Location {
        bool found = false;
        int32_t length = 0;   // bytes
        int32_t offset = 0;   // file offset in bytes
    };
    static Location findResource(int32_t id, const char* typeName, const char* fileName);
    // The names of the file's types, in file order.
    static std::vector<std::string> listTypes(const char* fileName);
    // The numbers of a type's resources, in file order.
    static std::vector<uint16_t> listIds(const char* fileName, const char* typeName);

private:
    uint16_t id_ = 0;
    std::unique_ptr<char[]> typeName_;
};
