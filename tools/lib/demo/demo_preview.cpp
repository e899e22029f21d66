/*
 * Draws the pictures of a finished install by following its manifest. previewDemo groups the ASEQ
 * and QVGB entries by container, containerResources then loads each container's file once and cuts
 * out the listed blocks, and each ASEQ is drawn with the palette found for its number. The first
 * failure ends the run, and pictures already drawn stay in the folder.
 */
#include "tools/lib/demo/demo_preview.h"

#include "formats/nc1.h"
#include "tools/lib/demo/demo_readers.h"
#include "tools/lib/file_bytes.h"
#include "tools/lib/manifest.h"
#include "tools/lib/media_preview.h"

#include <algorithm>
#include <filesystem>
#include <map>

namespace demo {

namespace {

namespace fs = std::filesystem;

// The resources of one container as stored, unpacked where the manifest
// says they are packed.
bool containerResources(const std::string& out, const std::string& container,
                        const std::vector<const tools::ManifestResource*>& listed,
                        std::map<std::pair<std::string, uint16_t>, std::vector<uint8_t>>& bytes, std::string& error)
{
    std::vector<uint8_t> file;
    if (!tools::readFileBytes((fs::path(out) / container).string(), file)) {
        error = "cannot read " + container;
        return false;
    }
    const auto found = engineResources(file);
    if (!found) {
        error = container + " is not a resource container";
        return false;
    }
    for (const tools::ManifestResource* r : listed) {
        // The offset comes from the container's own table but the size from the manifest, because
        // the table's length includes padding.
        const auto at = std::find_if(found->begin(), found->end(),
                                     [&](const FoundResource& f) { return f.type == r->type && f.id == r->id; });
        // The end is checked against the file before the bytes are taken, so a manifest that does
        // not match its container ends in an error and not in a read past the buffer.
        if (at == found->end() || at->offset + r->size > file.size()) {
            error = container + " has no " + r->type + " " + std::to_string(r->id);
            return false;
        }
        const uint8_t* data = file.data() + at->offset;
        // Only the "+nc1" in the manifest's role tells that a block is packed; the size is then
        // that of the packed bytes.
        bytes[{r->type, r->id}] = r->role.find("+nc1") != std::string::npos
                                      ? formats::unpackNC1(data, size_t(r->size))
                                      : std::vector<uint8_t>(data, data + r->size);
    }
    return true;
}

} // namespace

bool previewDemo(const std::string& out, const std::string& dir, size_t& written, std::string& error)
{
    written = 0;
    std::vector<uint8_t> text;
    tools::Manifest manifest;
    int line = 0;
    if (!tools::readFileBytes((fs::path(out) / "manifest.tsv").string(), text) ||
        !tools::parseManifest(std::string(text.begin(), text.end()), manifest, line, error)) {
        error = "no readable manifest.tsv in " + out + (error.empty() ? "" : ": " + error);
        return false;
    }
    // The pointers lead into manifest.resources, which must not change while this map is in use.
    std::map<std::string, std::vector<const tools::ManifestResource*>> byContainer;
    for (const tools::ManifestResource& r : manifest.resources)
        if (r.type == "ASEQ" || r.type == "QVGB")
            byContainer[r.container].push_back(&r);
    std::error_code ec;
    fs::create_directories(dir, ec);
    for (const auto& [container, listed] : byContainer) {
        std::map<std::pair<std::string, uint16_t>, std::vector<uint8_t>> bytes;
        if (!containerResources(out, container, listed, bytes, error))
            return false;
        std::string name = container;
        std::replace(name.begin(), name.end(), '/', '_');
        // The map holds both types. QVGB blocks are skipped as pictures and only looked up as
        // palettes.
        for (const auto& [key, block] : bytes) {
            if (key.first != "ASEQ")
                continue;
            // The demo palette is the starting value and remains when no QVGB has the number: ASEQ
            // 7 looks for QVGB 7 in the same container only.
            tools::Palette palette = tools::demoPalette(1);
            if (const auto qvgb = bytes.find({"QVGB", key.second}); qvgb != bytes.end())
                tools::paletteOfQvgb(qvgb->second, palette);
            int cels = 0;
            const std::string stem = (fs::path(dir) / (name + "-ASEQ-" + std::to_string(key.second))).string();
            if (!tools::previewAseq(block, palette, stem, cels, error)) {
                error = container + ": ASEQ " + std::to_string(key.second) + ": " + error;
                return false;
            }
            // Cels are counted, not ASEQ blocks: two blocks of 3 and 5 cels add 8.
            written += size_t(cels);
        }
    }
    return true;
}

} // namespace demo
