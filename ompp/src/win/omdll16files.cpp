// Resource container files by name: the per-file cache of parsed headers and
// the listing and finding operations over it.
#include "omdll16.h"

#include "omcachedfile.h"
#include "omcontainer.h"
#include "ommodule.h"
#include "omsearch.h"
#include "host/system/paths.h"

#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace {

// The parsed blocks of one container file, read from an open file.
struct ParsedFile {
    std::FILE* file = nullptr;
    bool parsed = false;
    std::vector<uint8_t> table;
    std::vector<uint8_t> nameTable;
    OMContainer container;

    ~ParsedFile() { forget(); }

    void forget() {
        if (file)
            std::fclose(file);
        file = nullptr;
        parsed = false;
        table.clear();
        nameTable.clear();
        container = OMContainer();
    }
};

// A cache record: one per container file name opened with openFile.
struct ContainerRecord {
    std::string name;
    int32_t useCount = 0;
    ParsedFile blocks;
};

std::vector<std::unique_ptr<ContainerRecord>>& records() {
    // Never destroyed: an exit from inside the engine may still reach it.
    static auto* list = new std::vector<std::unique_ptr<ContainerRecord>>;
    return *list;
}

ContainerRecord* findRecord(const char* fileName) {
    for (auto& record : records()) {
        if (host::equalsNoCase(record->name, fileName))
            return record.get();
    }
    return nullptr;
}

// The named file entry whose memory holds the file, or null.
OMCachedFile* memoryEntry(const char* fileName) {
    OMCachedFile* entry = OMCachedFile::find(fileName);
    return entry && !entry->getDestination() ? entry : nullptr;
}

std::FILE* openContainerFile(const char* fileName) {
    std::string path;
    if (OMCachedFile* entry = OMCachedFile::find(fileName); entry && entry->getDestination())
        path = entry->getDestination();
    else if (std::unique_ptr<char[]> resolved = OMSearchPath::resolve(fileName))
        path = resolved.get();
    return path.empty() ? nullptr : host::openFile(path, "rb");
}

bool readBlock(std::FILE* file, uint64_t offset, uint64_t length, std::vector<uint8_t>& out) {
    if (offset > uint64_t(LONG_MAX) || std::fseek(file, long(offset), SEEK_SET) != 0)
        return false;
    out.resize(size_t(length));
    return std::fread(out.data(), 1, out.size(), file) == out.size();
}

uint64_t sizeOf(std::FILE* file) {
    if (std::fseek(file, 0, SEEK_END) != 0)
        return 0;
    const long size = std::ftell(file);
    return size < 0 ? 0 : uint64_t(size);
}

// Reads the headers, the resource table and the name table of an open file.
// A damaged file leaves a container without types.
void parse(ParsedFile& blocks) {
    blocks.parsed = true;
    std::FILE* file = blocks.file;
    const uint64_t fileSize = sizeOf(file);
    std::vector<uint8_t> mz;
    std::vector<uint8_t> ne;
    if (!readBlock(file, 0, formats::kMzHeaderSize, mz))
        return;
    const auto mzHeader = formats::readMzHeader({mz.data(), mz.size()});
    if (!mzHeader || !readBlock(file, mzHeader->newHeaderOffset, formats::kNeHeaderSize, ne))
        return;
    const auto neHeader = formats::readNeHeader({ne.data(), ne.size()});
    const auto span =
        neHeader ? formats::resourceTableSpan(mzHeader->newHeaderOffset, *neHeader, fileSize) : std::nullopt;
    if (!span || !readBlock(file, span->offset, span->length, blocks.table))
        return;
    const auto table = formats::readResourceTable({blocks.table.data(), blocks.table.size()});
    if (!table)
        return;
    if (const auto names = OMContainer::nameTableSpan(*table, fileSize)) {
        if (!readBlock(file, names->offset, names->length, blocks.nameTable))
            blocks.nameTable.clear();
    }
    blocks.container =
        OMContainer(*table, {blocks.nameTable.data(), blocks.nameTable.size()}, fileSize);
}

// Opens the file on first need and parses it once. A file that cannot be
// opened is tried again at the next call.
void ensureParsed(const char* fileName, ParsedFile& blocks) {
    if (blocks.parsed)
        return;
    if (!blocks.file)
        blocks.file = openContainerFile(fileName);
    if (blocks.file)
        parse(blocks);
}

// Runs use(container) over the file as the registry, the cache record or a
// one-time read gives it.
template <class Use>
auto withContainer(const char* fileName, Use use) {
    if (OMCachedFile* entry = memoryEntry(fileName))
        return use(OMContainer::overFile({entry->getData(), size_t(entry->getSize())}));
    if (ContainerRecord* record = findRecord(fileName)) {
        ensureParsed(fileName, record->blocks);
        return use(record->blocks.container);
    }
    ParsedFile once;
    ensureParsed(fileName, once);
    return use(once.container);
}

bool usableName(const char* text) {
    return text && *text;
}

OMModule containerModule(nullptr, &OMIStreamDLL16::closeAllFiles);

} // namespace

void OMIStreamDLL16::openFile(const char* fileName, bool preload) {
    if (!usableName(fileName) || memoryEntry(fileName))
        return;
    ContainerRecord* record = findRecord(fileName);
    if (!record) {
        records().push_back(std::make_unique<ContainerRecord>());
        record = records().back().get();
        record->name = fileName;
    }
    ++record->useCount;
    if (preload)
        ensureParsed(fileName, record->blocks);
}

void OMIStreamDLL16::closeFile(const char* fileName) {
    if (!usableName(fileName))
        return;
    auto& list = records();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (host::equalsNoCase((*it)->name, fileName)) {
            if (--(*it)->useCount <= 0)
                list.erase(it);
            return;
        }
    }
}

int32_t OMIStreamDLL16::fileUseCount(const char* fileName) {
    const ContainerRecord* record = usableName(fileName) ? findRecord(fileName) : nullptr;
    return record ? record->useCount : 0;
}

void OMIStreamDLL16::reloadFile(const char* fileName) {
    if (ContainerRecord* record = usableName(fileName) ? findRecord(fileName) : nullptr)
        record->blocks.forget();
}

void OMIStreamDLL16::closeAllFiles() {
    records().clear();
}

OMIStreamDLL16::Location OMIStreamDLL16::findResource(int32_t id, const char* typeName,
                                                      const char* fileName) {
    if (!usableName(typeName) || !usableName(fileName))
        return {};
    return withContainer(fileName, [&](const OMContainer& container) {
        const OMContainer::Location found = container.findResource(id, typeName);
        return Location{found.found, found.length, found.offset};
    });
}

std::vector<std::string> OMIStreamDLL16::listTypes(const char* fileName) {
    if (!usableName(fileName))
        return {};
    return withContainer(fileName, [](const OMContainer& container) { return container.listTypes(); });
}

std::vector<uint16_t> OMIStreamDLL16::listIds(const char* fileName, const char* typeName) {
    if (!usableName(fileName) || !usableName(typeName))
        return {};
    return withContainer(fileName,
                         [&](const OMContainer& container) { return container.listIds(typeName); });
}
