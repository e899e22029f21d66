#include "Creative/playersdatabase.h"

#include "Creative/savefailure.h"
#include "omapp.h"

PlayersDatabaseFile::~PlayersDatabaseFile()
{
    if (saveChange())
        return;
    sayNotWrittenBack(filename);
    // Before any window the engine's alert has nowhere to go.
    if (!OMApp::getApp())
        alertNotSaved(filename);
}
