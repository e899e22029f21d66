#include "Assessment/trinketwatch.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "omlink.h"
#include "omscrptb.h"

namespace {

struct Watcher {
    const void* owner;
    std::unique_ptr<OMLink> link;
};

struct Record {
    const OMScriptableObject* watched;
    std::vector<Watcher> watchers;
};

// Records in order of first registration. Freed at exit; the hook is taken
// off first, so objects that die later find nothing to tell.
struct Registry {
    std::vector<std::unique_ptr<Record>> records;
    // Records whose watchers are being told now (a link may set off
    // another destruction).
    std::vector<Record*> telling;
    ~Registry()
    {
        if (OMScriptableObject::getDestroyHook() == &TrinketWatch::objectDestroyed)
            OMScriptableObject::setDestroyHook(nullptr);
    }
};

Registry& registry()
{
    static Registry r;
    return r;
}

std::vector<std::unique_ptr<Record>>::iterator findRecord(const OMScriptableObject* watched)
{
    auto& records = registry().records;
    return std::find_if(records.begin(), records.end(),
                        [&](const std::unique_ptr<Record>& r) { return r->watched == watched; });
}

} // namespace

void TrinketWatch::add(const OMScriptableObject* watched, const void* owner, const OMLink* link)
{
    auto& records = registry().records;
    auto it = findRecord(watched);
    if (it == records.end()) {
        records.push_back(std::make_unique<Record>(Record{watched, {}}));
        it = records.end() - 1;
    }
    std::vector<Watcher>& watchers = (*it)->watchers;
    auto w = std::find_if(watchers.begin(), watchers.end(), [&](const Watcher& x) { return x.owner == owner; });
    if (w == watchers.end()) {
        watchers.push_back(Watcher{owner, nullptr});
        w = watchers.end() - 1;
    }
    w->link.reset(link ? link->clone() : nullptr);
}

void TrinketWatch::remove(const OMScriptableObject* watched, const void* owner)
{
    // A watcher withdrawn while its object's watchers are being told is
    // not told any more: its owner may be gone by then.
    for (Record* record : registry().telling) {
        if (record->watched != watched)
            continue;
        for (Watcher& w : record->watchers)
            if (w.owner == owner)
                w.link.reset();
    }
    auto it = findRecord(watched);
    if (it == registry().records.end())
        return;
    std::vector<Watcher>& watchers = (*it)->watchers;
    watchers.erase(std::remove_if(watchers.begin(), watchers.end(), [&](const Watcher& x) { return x.owner == owner; }),
                   watchers.end());
}

void TrinketWatch::objectDestroyed(OMScriptableObject* object)
{
    auto it = findRecord(object);
    if (it == registry().records.end())
        return;
    // Taken out before any link runs: a link may add or remove watchers.
    std::unique_ptr<Record> record = std::move(*it);
    registry().records.erase(it);
    std::vector<Record*>& telling = registry().telling;
    telling.push_back(record.get());
    for (size_t i = 0; i < record->watchers.size(); ++i) {
        // Held here while it runs: a withdrawal now only disarms the rest.
        const std::unique_ptr<OMLink> link = std::move(record->watchers[i].link);
        if (link)
            link->fire(reinterpret_cast<OMLinkArgument>(object));
    }
    telling.erase(std::find(telling.begin(), telling.end(), record.get()));
}

void TrinketWatch::install()
{
    registry();
    OMScriptableObject::setDestroyHook(&TrinketWatch::objectDestroyed);
}

void TrinketWatch::uninstall()
{
    if (OMScriptableObject::getDestroyHook() == &TrinketWatch::objectDestroyed)
        OMScriptableObject::setDestroyHook(nullptr);
    registry().records.clear();
}

bool TrinketWatch::hasRecord(const OMScriptableObject* watched)
{
    return findRecord(watched) != registry().records.end();
}

size_t TrinketWatch::watcherCount(const OMScriptableObject* watched)
{
    auto it = findRecord(watched);
    return it == registry().records.end() ? 0 : (*it)->watchers.size();
}
