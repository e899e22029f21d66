// The launcher's loaded name list: a TEXT resource from its open resource
// files, lower-cased and indexed where it was loaded.
#include "namelists.h"

#include "qvres.h"

namespace {

struct LoadedList {
    int16_t id = 0;
    HGLOBAL handle = nullptr;
    void* data = nullptr;
    NameList list;
    char second[kSecondNameSize] = {};
};

LoadedList loaded;

} // namespace

void loadNameList(int16_t id)
{
    loaded = LoadedList();
    loaded.id = id;
    // A list no open file holds names nobody, rather than asking for the CD.
    if (resHolds("TEXT", id))
        resLoad("TEXT", id, &loaded.handle, &loaded.data);
    const size_t size = loaded.data ? xSizeResource(loaded.handle) : 0;
    indexNameList(static_cast<char*>(loaded.data), size, loaded.list);
}

void freeNameList(int16_t id)
{
    if (id != loaded.id)
        return;
    if (loaded.data)
        resUnload(loaded.data);
    loaded = LoadedList();
}

int16_t findName(const char* name)
{
    return findNameIn(loaded.list, name);
}

const char* secondName(int16_t line)
{
    secondNameIn(loaded.list, line, loaded.second);
    return loaded.second;
}
