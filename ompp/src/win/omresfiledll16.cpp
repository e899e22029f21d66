// Resource files over resource container files. Each keeps a use of its
// container's cache record, so that lookups and streams parse the file once.
#include "omresfile.h"

#include "omdll16.h"

OMResFileDLL16::OMResFileDLL16(const char* fileName) : OMResFile(fileName) {
    const int32_t before = OMIStreamDLL16::fileUseCount(getFileName());
    OMIStreamDLL16::openFile(getFileName(), true);
    usesRecord_ = OMIStreamDLL16::fileUseCount(getFileName()) > before;
    index();
}

OMResFileDLL16::~OMResFileDLL16() {
    if (usesRecord_)
        OMIStreamDLL16::closeFile(getFileName());
}

OMIStream* OMResFileDLL16::openFileResource(int32_t id, const char* typeName, int32_t size) {
    return new OMIStreamDLL16(id, typeName, getFileName(), size);
}

std::vector<std::string> OMResFileDLL16::getTypes() {
    return OMIStreamDLL16::listTypes(getFileName());
}

std::vector<uint16_t> OMResFileDLL16::getIds(const char* typeName) {
    return OMIStreamDLL16::listIds(getFileName(), typeName);
}

void OMResFileDLL16::reload() {
    OMIStreamDLL16::reloadFile(getFileName());
}
