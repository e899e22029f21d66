// The engine's container lookup (the rules its container streams find by)
// and this library's reader find the same resources at the same places in
// the same files, written in the writer's default layout.
#include "qmxtest.h"

#include "omcontainer.h"

#include <map>
#include <set>

using namespace qmxtest;

namespace {

// Byte i is seed + i * 7, cut to 8 bits: seed 1 gives 1, 8, 15. The pattern repeats only after 256
// bytes, since 7 is odd.
std::vector<uint8_t> filler(size_t size, uint8_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(seed + i * 7);
    return bytes;
}

// One container to build and look through. An empty alignShift is handed on as it is and leaves
// the writer to choose.
struct Case {
    const char* what;
    std::vector<tools::ContainerResource> resources;
    std::optional<int> alignShift;
};

std::vector<Case> cases()
{
    std::vector<Case> all;
    Case types{"the data files' types", {}, std::nullopt};
    uint8_t seed = 1;
    // The size mixes number and seed, and the seed goes up only after it is used: "ASEQ" 1, 100
    // and 30100 get 2, 5 and 33 bytes.
    for (const char* type : {"ASEQ", "AFRM", "COMB", "LIPS", "LIP2", "LIP3", "NFNT", "TEXT", "WAVE", "QVGB", "snd "})
        for (uint16_t id : {1, 100, 30100})
            types.resources.push_back({type, id, "", filler(size_t(id % 97 + seed), seed)}), ++seed;
    all.push_back(types);

    // Shift 0 places data in units of one byte, so sizes of 1 to 50 bytes put resources at odd
    // offsets too.
    Case many{"many numbers, unaligned", {}, 0};
    for (uint16_t id = 1; id < 2000; id += 7)
        many.resources.push_back({"WAVE", id, "", filler(id % 50 + 1, uint8_t(id))});
    all.push_back(many);

    all.push_back({"a three-letter type",
                   {{"ABC", 1, "", filler(3, 1)}, {"ABC", 2, "", filler(9, 2)}, {"WAVE", 5, "", filler(20, 3)}},
                   9});
    // 70000 bytes is more than a 16-bit count of single bytes can hold, so this case needs a
    // larger unit.
    all.push_back({"one big resource", {{"COMB", 30100, "", filler(70000, 4)}}, std::nullopt});
    return all;
}

class ReadersAgreeTest : public QmxTest {
protected:
    Folder folder_;
};

TEST_F(ReadersAgreeTest, SameResourcesAtTheSamePlaces)
{
    int serial = 0;
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        tools::ContainerOptions options;
        options.alignShift = c.alignShift;
        const std::vector<uint8_t> bytes = buildContainer(c.resources, options);
        const std::string path = folder_.write("f" + std::to_string(++serial) + ".dat", bytes);
        const int16_t file = xLoadLibrary(path.c_str());
        ASSERT_NE(file, 0);
        // The engine gets a pointer and a size, so bytes has to live as long as engine does. The
        // library reads the same bytes from disk.
        const OMContainer engine = OMContainer::overFile({bytes.data(), bytes.size()});

        std::map<std::string, std::set<uint16_t>> ids;
        for (const auto& r : c.resources)
            ids[r.type].insert(r.id);
        std::vector<std::string> typeNames;
        for (const auto& [type, numbers] : ids)
            typeNames.push_back(type);
        // The map sorts its keys by byte value, so the engine must list each type once and in that
        // order, with "snd " after the capitals.
        EXPECT_EQ(engine.listTypes(), typeNames);

        for (const auto& [type, numbers] : ids) {
            const auto listed = engine.listIds(type.c_str());
            EXPECT_EQ(std::set<uint16_t>(listed.begin(), listed.end()), numbers) << type;
            // Each number, its neighbours and a few beyond.
            std::set<uint16_t> tried = numbers;
            // A neighbour may itself be present, as with "ABC" 1 and 2, so the expected answer
            // comes from numbers and not from how the number was picked.
            for (uint16_t id : numbers)
                tried.insert({uint16_t(id - 1), uint16_t(id + 1)});
            tried.insert({0, 32767});
            for (uint16_t id : tried) {
                const auto where = engine.findResource(id, type.c_str());
                const int16_t found = xFindResource(file, int16_t(id), type.c_str());
                // First the two readers must agree, then the engine must match what was written;
                // otherwise both could miss the same resource unnoticed.
                ASSERT_EQ(found != 0, where.found) << type << " " << id;
                EXPECT_EQ(where.found, numbers.count(id) == 1) << type << " " << id;
                if (!found)
                    continue;
                const int16_t stream = xAccessResource(file, found);
                ASSERT_NE(stream, 0);
                // The low byte of the stream handle, less the base, is the index into gResFile.
                // slot refers to the live entry, so its positions are read before xClose.
                const RESINFO& slot = gResFile[(stream & 0xFF) - kResHandleBase];
                EXPECT_EQ(slot.hSeek, where.offset) << type << " " << id;
                EXPECT_EQ(slot.hEnd - slot.hSeek, where.length) << type << " " << id;
                xClose(stream);
            }
        }
        xFreeLibrary(file);
    }
}

} // namespace
