#include "Creative/playersdatabase.h"

#include "Creative/savefailure.h"
#include "host/system/paths.h"
#include "host/system/safe_save.h"
#include "omapp.h"

PlayersDatabaseFile::PlayersDatabaseFile(int32_t records, const char* path)
    : FolderLock(path), RDatFile(records, path)
{
    read_ = contents().toBytes();
    if (!lock->held())
        readOnly = true;
}

PlayersDatabaseFile::~PlayersDatabaseFile()
{
    bool saved = true;
    if (capacity > 0 && contents().toBytes() != read_)
        saved = !readOnly && formats::writeVariablesFile(host::openFile, host::safeSave, filename, contents());
    // Written here: the engine's write-back has nothing left to write.
    capacity = 0;
    lock.reset();
    if (saved)
        return;
    sayNotWrittenBack(filename);
    // Before any window the engine's alert has nowhere to go.
    if (!OMApp::getApp())
        alertNotSaved(filename);
}

formats::VariablesFile PlayersDatabaseFile::contents() const
{
    formats::VariablesFile out(capacity, 0);
    out.setUsedCount(varCount);
    for (int32_t i = 0; i < capacity; ++i)
        out.record(i) = variables[i]->record();
    return out;
}
