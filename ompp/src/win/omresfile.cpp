// The open resource files, their type index and the resource lookup.
#include "omresfile.h"

#include "omistream.h"
#include "omprofile.h"
#include "omresdialog.h"
#include "host/system/ending.h"
#include "host/system/paths.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Never destroyed: an exit from inside the engine may still reach them.
std::vector<OMResFile*>& fileList() {
    static auto* files = new std::vector<OMResFile*>;
    return *files;
}

OMResTypeIndex& indexStore() {
    static auto* types = new OMResTypeIndex;
    return *types;
}

// Called through a volatile pointer, so that the compiler cannot drop the
// probe as an allocation nobody uses.
void* (*volatile probeAllocate)(size_t) = std::malloc;

// Makes sure `size` bytes can be had; while they cannot, dialog 4012, whose
// Exit ends the program.
void probeMemory(int64_t size) {
    for (;;) {
        if (void* block = probeAllocate(size_t(size))) {
            std::free(block);
            return;
        }
        if (runResourceDialog(kDialogNoMemory) != kDialogAnswerRetry)
            exitForMissingResource();
    }
}

} // namespace

OMResFile::OMResFile(const char* fileName) : fileName_(fileName ? fileName : "") {
    fileList().push_back(this);
}

OMResFile::~OMResFile() {
    indexStore().remove(this);
    std::erase(fileList(), this);
}

void OMResFile::index() {
    std::vector<std::string> done;
    for (const std::string& type : getTypes()) {
        // A type listed twice holds the ids of its first listing only.
        if (std::find(done.begin(), done.end(), type) != done.end())
            continue;
        done.push_back(type);
        indexStore().add(type, getIds(type.c_str()), this);
    }
}

void OMResFile::reload() {}

void OMResFile::reloadKeptFiles() {
    // Read and indexed again in their order of opening, so that the same
    // file wins as before.
    std::vector<OMResFile*> kept;
    for (OMResFile* file : fileList()) {
        if (file->keepCount_ > 0)
            kept.push_back(file);
    }
    for (OMResFile* file : kept)
        indexStore().remove(file);
    for (OMResFile* file : kept) {
        file->reload();
        file->index();
    }
}

OMResFile* OMResFile::find(const char* fileName) {
    if (!fileName)
        return nullptr;
    for (OMResFile* file : fileList()) {
        if (host::equalsNoCase(file->fileName_, fileName))
            return file;
    }
    return nullptr;
}

const std::vector<OMResFile*>& OMResFile::openFiles() {
    return fileList();
}

const OMResTypeIndex& OMResFile::typeIndex() {
    return indexStore();
}

void OMResFile::open(const char* fileName, bool keep) {
    if (!fileName || !*fileName)
        return;
    OMResFile* file = find(fileName);
    if (!file)
        file = new OMResFileDLL16(fileName);
    ++file->openCount_;
    if (keep)
        addRef(fileName);
}

void OMResFile::addRef(const char* fileName) {
    if (OMResFile* file = find(fileName))
        ++file->keepCount_;
}

void OMResFile::close(const char* fileName, bool keep) {
    OMResFile* file = find(fileName);
    if (!file)
        return;
    if (keep)
        --file->keepCount_;
    const int32_t before = file->openCount_--;
    if (before == 1 && file->keepCount_ <= 0)
        delete file;
}

OMResFile* OMResFile::findFile(int32_t id, const char* typeName) {
    if (id < 0 || id > 0x7FFF)
        return nullptr;
    for (const OMResTypeIndex::Entry& entry : indexStore().find(typeName, int16_t(id))) {
        if (entry.file->keepCount_ > 0)
            return entry.file;
    }
    return nullptr;
}

OMIStream* OMResFile::openResource(int32_t id, const char* typeName, int32_t size) {
    if (id < 1 || !typeName || !*typeName || std::strlen(typeName) > kMaxTypeNameLength)
        return nullptr;
    char type[kMaxTypeNameLength + 1] = {};
    std::strcpy(type, typeName);

    OMResFile* file = findFile(id, type);
    // The pre-assessment's build ends at once, without the dialog.
    if (!file && OMGetProgramProfile() == OMProgramProfile::assessment)
        exitForMissingResource();
    while (!file) {
        // An end under way is no answer: nothing, and the loop ends the
        // program with the end's code.
        const auto answer = host::answerUnlessEnding([] { return runResourceDialog(kDialogCDUnreadable); });
        if (!answer)
            return nullptr;
        if (*answer != kDialogAnswerRetry)
            exitForMissingResource();
        reloadKeptFiles();
        file = findFile(id, type);
    }
    if (size > 0)
        probeMemory(size);
    OMIStream* stream = file->openFileResource(id, type, size);
    if (stream && size < 0 && std::strcmp(type, "snd ") != 0 && stream->getLength() > 0)
        probeMemory(stream->getLength());
    return stream;
}
