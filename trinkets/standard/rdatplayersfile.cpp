#include "rdatplayersfile.h"

#include "host/system/paths.h"
#include "host/system/safe_save.h"

RDatPlayersFile::RDatPlayersFile(int32_t records, const char* path)
    : FolderLock(path), RDatFile(records, path)
{
    read_ = contents().toBytes();
    if (!lock->held())
        readOnly = true;
}

bool RDatPlayersFile::writeBack()
{
    bool saved = true;
    if (capacity > 0 && contents().toBytes() != read_)
        saved = !readOnly && formats::writeVariablesFile(host::openFile, host::safeSave, filename, contents());
    // Written here: the engine's write-back has nothing left to write.
    capacity = 0;
    lock.reset();
    return saved;
}

formats::VariablesFile RDatPlayersFile::contents() const
{
    formats::VariablesFile out(capacity, 0);
    out.setUsedCount(varCount);
    for (int32_t i = 0; i < capacity; ++i)
        out.record(i) = variables[i]->record();
    return out;
}
