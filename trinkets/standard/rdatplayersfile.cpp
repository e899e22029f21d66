#include "rdatplayersfile.h"

RDatPlayersFile::RDatPlayersFile(int32_t slots, const char* path)
    : Hold(path), RDatFile(slots, path, &*hold)
{
    read_ = records().toBytes();
    if (!hold->held())
        readOnly = true;
}

RDatPlayersFile::~RDatPlayersFile()
{
    saveChange();
}

host::PlayersSave RDatPlayersFile::saveChange()
{
    if (saved_)
        return *saved_;
    // A file that could be neither read nor made took no change.
    saved_ = capacity > 0 ? hold->save(filePath, records(), read_) : host::PlayersSave::NotSaved;
    // Saved here: the engine's write-back has nothing left to write.
    capacity = 0;
    hold.reset();
    return *saved_;
}
