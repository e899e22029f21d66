#pragma once
// RDFILE: the variables files of the players' database (users\users.dat,
// users\globals.dat), one open at a time below the data path. The file is
// read whole when opened and written back whole (all or nothing) when the
// program updates or closes it; in between every operation works on the
// records in memory. The layout and the lookup rules are formats/'
// (formats/variables_file.h), which every program keeping such a file
// shares. Main thread only: the work buffers make it non-reentrant.
#include "formats/players.h"
#include "formats/variables_file.h"
#include "host/system/players_lock.h"

#include <cstdint>
#include <string>
#include <vector>

using formats::RDATA;

// The most slots a file may be opened with.
constexpr int32_t kMaxRDataSlots = formats::kMaxVariablesCapacity;

// Record functions, each on one record.
// Name "empty", value " ", the rest of both texts zero; the stamp stays.
void QV_RData(RDATA* record);
void QV_clearEntry(RDATA* record);
// The 64 text bytes zero.
void QV_clearAll(RDATA* record);
// Stamps the time; a name of 32 characters or more is refused (the name
// becomes "empty", result 0), else stored (result 1).
int16_t QV_setName(RDATA* record, const char* name);
const char* QV_getName(const RDATA* record);
const char* QV_getData(const RDATA* record);
// Stamps the time; length > 0 stores that many bytes (at most 32) as they
// are; else a text of 32 characters or more is refused (value " ", result
// 0), else stored (result 1).
int16_t QV_setData_buff(RDATA* record, const char* dataText, int32_t length);
// QV_setName, then, when it took the name, QV_setData_buff.
int16_t QV_setAll_buff(RDATA* record, const char* name, const char* dataText, int32_t length);
// The record's name, value and stamp from slot of a file's image, or into
// it; 1 when the slot is there.
int16_t QV_dataRead(RDATA* record, const formats::VariablesFile& file, int32_t slot);
int16_t QV_dataWrite(const RDATA* record, formats::VariablesFile& file, int32_t slot);

// Opens data path + f (lower-cased) with vars slots, writing back the file
// open before it: the used count and the records it holds (a short file
// leaves the other slots free). The file is read in a hold of the players'
// lock (host/system/players_lock.h) from the open to the close, the
// caller's when it has one, so a change is made to the file as another
// program last saved it; open it only for one read, change and write,
// never across a screen. A lock not had reads the file and writes nothing.
// A missing file is made with vars free records; one that can be neither
// read nor made leaves nothing open (reads give "empty", writes do
// nothing) and is said as a failed save; one that is there but cannot be
// read leaves nothing open either and makes nothing (RD_readError).
void RD_RDatFile(int32_t vars, const char* f);
// Writes the open file back and releases it and the lock; what the save
// came to (RD_writeBack).
host::PlayersSave RD_zRDatFile();
// Writes the open file back and keeps it open, through the players'
// files' owner (host/system/players_lock.h): a file as it was read is not
// written again (Unchanged; nothing open is Unchanged too, but a file whose
// open failed is NotSaved until the close); a change counts
// as Saved only when written under the lock and read back. A change not
// saved leaves the file as it was, is logged ("variables-file not written
// back: PATH") and said (RD_sayNotSaved) once the last hold is let go.
host::PlayersSave RD_writeBack();
// Says that players' data could not be saved to path: the message box
// "Unable to save PATH." over the program's window while it has one, once a
// run for each file, and not while the session ends (nobody would answer).
void RD_sayNotSaved(const std::string& path);
// Says that a players' file that is there could not be read: the message
// box "Unable to read PATH." under the same rules.
void RD_sayNotRead(const std::string& path);
// Why the last RD_RDatFile could not read a file that is there (an errno
// value, logged with it); 0 when it read it, or it was not there.
int RD_readError();
// The slots of the open file; 0 when none is open.
int32_t RD_slots();
// The slot of the used record of that name, or -1. The first free slot met
// is noted (firstEmpty, lastEmpty); the walk stops at a free slot once the
// count of used records has been passed.
int32_t RD_findVariable(const char* variable);
// Sets the variable (length > 0: that many bytes, at most 32), making it
// in the first free slot when missing. A new name in a file without a free
// slot is refused and logged ("variables-file full: PATH NAME").
void RD_setVariable(const char* v, const char* d, int32_t length);
// Frees the variable's record and counts it off; nothing when missing.
void RD_removeVariable(const char* v);
// The value of the first record of that name into d: length > 0 that many
// bytes (at most 32), else the text (at most 31 characters and a zero, so
// 32 bytes hold it); "empty" when there is none.
void RD_getVariable(const char* v, char* d, int32_t length);
// The variable's value read as a decimal number, as the C library reads
// one (0 when missing or not a number; limited to 32 bits), and a number
// set as its decimal text.
int32_t RD_getNumber(const char* v);
void RD_setNumber(const char* v, int32_t value);
// The players of the open file as every program walks them
// (formats::rosterEntriesIn), however many totalUsers claims.
std::vector<formats::RosterEntry> RD_players();
