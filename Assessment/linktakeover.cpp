#include "Assessment/linktakeover.h"

#include <algorithm>
#include <vector>

#include "omlink.h"

namespace {

// Every taker of every slot, in the order of taking.
std::vector<LinkTakeover*>& takers()
{
    static std::vector<LinkTakeover*> list;
    return list;
}

} // namespace

LinkTakeover::LinkTakeover(const void* slot, Getter get, Setter set, const OMLink& own)
    : slot_(slot), set_(std::move(set))
{
    if (OMLink* current = get())
        kept_ = current->clone();
    set_(&own);
    takers().push_back(this);
}

LinkTakeover::~LinkTakeover()
{
    giveBack();
}

void LinkTakeover::giveBack(bool holderLives)
{
    if (!taken_)
        return;
    taken_ = false;
    auto& list = takers();
    const auto me = std::find(list.begin(), list.end(), this);
    const auto later = std::find_if(me + 1, list.end(), [this](LinkTakeover* t) { return t->slot_ == slot_; });
    if (later != list.end()) {
        // The later taker kept this one's link: it gets what this one kept.
        delete (*later)->kept_;
        (*later)->kept_ = kept_;
    } else {
        if (holderLives)
            set_(kept_);
        delete kept_;
    }
    kept_ = nullptr;
    list.erase(me);
}
