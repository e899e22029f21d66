/*
 * Keeps a list of fonts, each with a reference count, and shares them between callers. The getters
 * search the list first and add an entry only when nothing matches; each successful get must be
 * paired with one release. Requests that cannot be met receive a system font, entered through
 * getFont like a font from outside.
 */
#include "Assessment/fontcache.h"

#include <memory>
#include <string>
#include <vector>

#include "omfont.h"
#include "omistream.h"
#include "ommodule.h"
#include "omnfnt.h"

namespace {

// Object entries are found only by their pointer. A fallback system font is one of these, so
// asking again for the same missing number tries the loader again and adds another entry.
enum class Kind { Object, NFNT, TrueType };

struct Entry {
    Kind kind;
    // The entry owns its font, so erasing the entry deletes the font and ends every pointer handed
    // out for it.
    std::unique_ptr<OMFont> font;
    int16_t number = 0;
    std::string face;
    int32_t size = 0;
    int32_t style = 0;
    // Starts at one for the caller whose request made the entry.
    int32_t references = 1;
};

struct Cache {
    // In creation order.
    std::vector<std::unique_ptr<Entry>> entries;
    FontCache::NFNTLoader loader = nullptr;
};

Cache gCache;

Entry* entryOf(const OMFont* font)
{
    for (auto& entry : gCache.entries) {
        if (entry->font.get() == font)
            return entry.get();
    }
    return nullptr;
}

OMFont* add(std::unique_ptr<Entry> entry)
{
    // Read before the move, which leaves entry empty.
    OMFont* font = entry->font.get();
    gCache.entries.push_back(std::move(entry));
    return font;
}

// Fonts still held at the end are freed with the program's clean-up.
const OMModule fontCacheModule(nullptr, &FontCache::clear);

} // namespace

// A font not yet known passes into the cache's ownership here, so the caller must release it and
// not delete it.
OMFont* FontCache::getFont(OMFont* font)
{
    if (!font)
        return nullptr;
    if (Entry* entry = entryOf(font)) {
        ++entry->references;
        return font;
    }
    auto entry = std::make_unique<Entry>();
    entry->kind = Kind::Object;
    entry->font.reset(font);
    return add(std::move(entry));
}

OMFont* FontCache::getNFNT(int16_t number)
{
    for (auto& entry : gCache.entries) {
        if (entry->kind == Kind::NFNT && entry->number == number) {
            ++entry->references;
            return entry->font.get();
        }
    }
    OMIStream* stream = gCache.loader ? gCache.loader(number) : nullptr;
    if (!stream)
        return getFont(new OMSysFont());
    auto entry = std::make_unique<Entry>();
    entry->kind = Kind::NFNT;
    entry->font = std::make_unique<OMNFNTFont>(stream);
    // The loader's stream belongs to this function and goes at once, so the font must not need it
    // after construction.
    delete stream;
    entry->number = number;
    return add(std::move(entry));
}

OMFont* FontCache::getTrueType(const char* face, int32_t size, int32_t style)
{
    const std::string name = face ? face : "";
    for (auto& entry : gCache.entries) {
        // All of face, size and style must match: one face at size 12 with style 0 and with style
        // 1 makes two entries.
        if (entry->kind == Kind::TrueType && entry->face == name && entry->size == size &&
            entry->style == style) {
            ++entry->references;
            return entry->font.get();
        }
    }
    if (!OMTTFont::isInstalled(name.c_str()))
        return getFont(new OMSysFont());
    auto font = std::make_unique<OMTTFont>(name.c_str());
    font->setSize(size);
    font->setStyle(style);
    auto entry = std::make_unique<Entry>();
    entry->kind = Kind::TrueType;
    entry->font = std::move(font);
    entry->face = name;
    entry->size = size;
    entry->style = style;
    return add(std::move(entry));
}

void FontCache::release(OMFont* font)
{
    for (auto it = gCache.entries.begin(); it != gCache.entries.end(); ++it) {
        if ((*it)->font.get() == font) {
            // Two gets of one font leave a count of 2; the first release makes it 1 and the second
            // erases the entry. The return must follow, as erasing invalidates the iterator.
            if (--(*it)->references <= 0)
                gCache.entries.erase(it);
            return;
        }
    }
}

void FontCache::setNFNTLoader(NFNTLoader loader)
{
    gCache.loader = loader;
}

// Drops entries whatever their counts, so fonts still in use elsewhere end too; the loader stays
// set.
void FontCache::clear()
{
    gCache.entries.clear();
}

size_t FontCache::entryCount()
{
    return gCache.entries.size();
}

int32_t FontCache::references(const OMFont* font)
{
    const Entry* entry = entryOf(font);
    return entry ? entry->references : 0;
}
