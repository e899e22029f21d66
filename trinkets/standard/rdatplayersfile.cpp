#include "rdatplayersfile.h"

#include "host/system/paths.h"
#include "host/system/safe_save.h"

RDatPlayersFile::RDatPlayersFile(int32_t slots, const char* path)
    : FolderLock(path), RDatFile(slots, path)
{
    read_ = records().toBytes();
    if (!lock->held())
        readOnly = true;
}

bool RDatPlayersFile::saveChange()
{
    bool saved = true;
    if (capacity > 0) {
        const formats::VariablesFile out = records();
        if (out.toBytes() != read_)
            saved = !readOnly && formats::writeVariablesFile(host::openFile, host::safeSave, filename, out);
    }
    // Written here: the engine's write-back has nothing left to write.
    capacity = 0;
    lock.reset();
    return saved;
}
