// libFuzzer target: arbitrary bytes as a resource container, through the
// shared parse, the engine's lookup rules, the container streams, the
// resource files' lookup and the module resource streams.
#include "formats/necontainer.h"
#include "omcontainer.h"
#include "omdll16.h"
#include "omistreamres.h"
#include "omresdialog.h"
#include "omresfile.h"
#include "omresource.h"
#include "omwinmain.h"
#include "tests/support/fuzz_scratch.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// The fuzzer is not an engine program; nothing runs WinMain.
void (*const OMProgramEntry)() = nullptr;

namespace {

// Writes to a volatile can't be optimized away, so the reads whose results go here really happen.
volatile uint32_t gSink;

// A file of our own for the streams, which read containers by name; it
// goes when the target ends.
const std::string& fuzzFile() {
    // Made at the first call and kept until the process exits, so every input is written under the
    // same name.
    static const fuzzsupport::ScratchFile file("fuzz.rsc");
    return file.path();
}

// Opening with "wb" empties the file first, so a short input keeps no tail of a longer one before
// it, and an empty input leaves an empty file.
void writeInput(const uint8_t* data, size_t size) {
    std::FILE* file = std::fopen(fuzzFile().c_str(), "wb");
    if (!file)
        return;
    if (size)
        std::fwrite(data, 1, size, file);
    std::fclose(file);
}

// Every byte the stream hands over is touched.
void drain(OMIStream& stream) {
    uint32_t sum = 0;
    // Each deliver() makes its count of bytes readable at getData(); zero or a negative count ends
    // the stream.
    for (int32_t n; (n = stream.deliver()) > 0;) {
        for (int32_t i = 0; i < n; ++i)
            sum += stream.getData()[i];
    }
    gSink = sum;
}

// Walks the tables by hand: from type to type through next, until a type id of 0 or an entry that
// can't be read, and through the resources of each.
void parseSteps(formats::ByteView file) {
    const auto layout = formats::readContainerLayout(file);
    if (!layout)
        return;
    const formats::ResourceTable& table = layout->table;
    for (auto type = formats::readTypeInfo(table, formats::kFirstTypeOffset); type && type->typeId != 0;
         type = formats::readTypeInfo(table, type->next)) {
        gSink = formats::readTableName(table, type->typeId).value_or("").size();
        for (uint16_t i = 0; i < type->resourceCount; ++i) {
            const auto info = formats::readNameInfo(table, *type, i);
            const auto span = formats::resourceSpan(*info, table.alignShift, file.size);
            // Reading the last byte shows whether the span stays inside the file: offset 100 and
            // length 20 read byte 119. An empty span has no last byte and is left out.
            if (span && span->length > 0)
                gSink = file.data[span->offset + span->length - 1];
            gSink = formats::readTableName(table, info->id).value_or("").size();
        }
    }
    if (const auto span = OMContainer::nameTableSpan(table, file.size)) {
        const formats::ByteView names = *file.sub(span->offset, span->length);
        for (auto entry = formats::readNameTableEntry(names, 0); entry;
             entry = formats::readNameTableEntry(names, entry->next))
            gSink = entry->typeName.size();
    }
}

// Asks the container for each resource it lists itself, then for fixed names that the input may
// lack. "A" and "ASEQX" are a shorter and a longer neighbour of "ASEQ", for the name comparison.
void lookupRules(formats::ByteView file) {
    const OMContainer container = OMContainer::overFile(file);
    for (const std::string& type : container.listTypes()) {
        for (uint16_t id : container.listIds(type.c_str()))
            gSink = container.findResource(id, type.c_str()).length;
    }
    for (const char* name : {"ASEQ", "WAVE", "snd ", "DIALOG", "A", "ASEQX"})
        gSink = container.findResource(1, name).length;
}

// Opens the container by its path, so writeInput() must have run for this input. It is closed at
// the end because the next input rewrites the same file.
void streams() {
    const char* path = fuzzFile().c_str();
    OMIStreamDLL16::openFile(path, true);
    for (const std::string& type : OMIStreamDLL16::listTypes(path)) {
        for (uint16_t id : OMIStreamDLL16::listIds(path, type.c_str())) {
            OMIStreamDLL16 whole(id, type.c_str(), path);
            drain(whole);
            // The small block size makes the stream cross many block borders. The clone is taken
            // after the first block, so it starts from a stream already in use, and the unique_ptr
            // owns it.
            OMIStreamDLL16 blocks(id, type.c_str(), path, 7);
            if (blocks.deliver() > 0) {
                std::unique_ptr<OMIStream> copy(blocks.clone());
                drain(*copy);
            }
            // Position 3 lies inside the first block of 7, so the seek doesn't land on a block
            // border.
            blocks.seek(3);
            drain(blocks);
        }
    }
    OMIStreamDLL16::closeFile(path);
}

void resourceFiles() {
    const char* path = fuzzFile().c_str();
    OMResFile::open(path, true);
    // The names are copied out of the index, so the list still serves the module streams after the
    // file is closed.
    std::vector<std::pair<std::string, int16_t>> wanted;
    for (const std::string& type : OMResFile::typeIndex().typeNames()) {
        for (const auto& entry : OMResFile::typeIndex().entries(type.c_str()))
            wanted.push_back({type, entry.id});
    }
    for (const auto& [type, id] : wanted) {
        // Only what the index holds is asked for: a miss would end the run.
        if (!OMResFile::findFile(id, type.c_str()))
            continue;
        std::unique_ptr<OMIStream> stream(OMResFile::openResource(id, type.c_str(), -1));
        if (stream)
            drain(*stream);
    }
    OMResFile::close(path, true);

    // The same resources again, through a module instead of the open file. The streams hold a
    // pointer to the module, which is declared before them and so outlives them.
    OMResourceModule module(path);
    for (const auto& [type, id] : wanted) {
        OMIStreamRes stream(id, type.c_str(), &module);
        drain(stream);
        OMIStreamRes blocks(id, type.c_str(), &module, 5);
        drain(blocks);
    }
}

} // namespace

// Runs once for each input. The first two steps read the bytes in memory; the last two need the
// file that writeInput() makes between them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The hook answers the resource dialog at once, so a failed load never waits for a user.
    setResourceDialogHook([](int32_t) { return kDialogAnswerExit; });
    const formats::ByteView file{data, size};
    parseSteps(file);
    lookupRules(file);
    writeInput(data, size);
    streams();
    resourceFiles();
    return 0;
}
