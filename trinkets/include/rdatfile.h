#pragma once
// RDatFile: the engine's keeper of one variables file (USERS.DAT,
// GLOBALS.DAT and the like), a fixed number of named text variables. The
// whole file is read when the object is made and written back when it is
// destroyed; in between every operation works on the records in memory, so
// two objects on one file do not see each other and the last destroyed
// wins. Scripts make it as "RDatFile" with the capacity and the path.
// Main thread only; the working buffers make the operations non-reentrant.
#include <cstdint>
#include <string>
#include <vector>

#include "formats/variables_file.h"
#include "omscrptb.h"
#include "rdatvariable.h"

namespace host {
class PlayersHold;
}

class RDatFile : public OMScriptableObject {
public:
    // The size of the record table: the most records one object keeps.
    static constexpr int32_t kMaxVariables = 200;

    // Reads the file (path upper-cased, any case on disk), or makes it with
    // `capacity` free records when missing. A file that can be read but not
    // written opens read-only. When it can be neither read nor made (one
    // that is there but cannot be read, or whose read stops on an error,
    // is never made anew), the object has no records, finds and stores
    // nothing, and writes nothing back. The capacity is clamped to 0 ...
    // kMaxVariables. A players' file (host::isPlayersFilePath: users\USERS.DAT,
    // users\GLOBALS.DAT) is the case variant its folder's rule picks, read in
    // a hold of its folder's players' lock (host/system/players_lock.h), and
    // made only under that lock.
    RDatFile(int32_t capacity, const char* fileName);
    // Writes the used count and every record back over the start of the
    // file (the rest of a longer file stays as it was), all or nothing, then
    // frees them. A failed write-back leaves the file as it was and is
    // reported: the event-log line "variables-file not written back: PATH"
    // and, while the program is on screen, an alert. A file that could only
    // be read is not written; it is reported so when something changed. A
    // players' file left as it was read is not written; a changed one is
    // written back in another hold of the lock: this object's changes, each
    // variable it set or freed, made to the file as another program last
    // saved it (formats::applyChanges), counted only under the lock and read
    // back (host::PlayersHold::save), else reported as above, by the file's
    // name on disk.
    ~RDatFile() override;

    // A variables file is never cloned.
    OMScriptableObject* clone() override { return nullptr; }
    void stateString(OMScriptResult&) override {}
    void declareInterface() override;
    // Items a program adds to every variables-file object after the common
    // ones (the pre-assessment's settings items); none by default.
    using ProgramItems = void (*)(RDatFile&);
    static void setProgramItems(ProgramItems declare) { programItems = declare; }

    // Length 0: the value is a text; n > 0: n raw bytes (at most 32). A new
    // name takes a free record and counts it (formats::slotToSetIn; none
    // free: logged, nothing stored); a name of 32 characters or more, or
    // the free records' name "empty", is refused.
    virtual void setVariable(const char* name, const char* value, int32_t length);
    // Frees the variable's record and counts it off; nothing when it is
    // not stored.
    virtual void removeVariable(const char* name);
    // The first record of the name (free records included): length 0 its
    // text (at most 31 characters and a zero, so 32 bytes always hold it),
    // n > 0 n raw bytes (at most 32). Not stored: "empty".
    virtual void getVariable(const char* name, char* out, int32_t length);
    // "month/day" of the last change in local time; not stored: "".
    virtual void getVarTime(const char* name, char* out);
    // Whole seconds since the last change; not stored: "0".
    virtual void getDeltaTime(const char* name, char* out);
    // The lookup with the early stop: the record index, or -1. Notes the
    // first free record met in firstEmpty (and lastEmpty).
    virtual int32_t findVariable(const char* name);

    // Script property handlers; their extra arguments come from
    // OMScriptArgs::next.
    virtual void setVar(const char* value);
    virtual void getVar(OMScriptResult& out);
    virtual void setHexVar(const char* value);
    virtual void getHexVar(OMScriptResult& out);
    virtual void getVarTimeProperty(OMScriptResult& out);
    virtual void getDeltaTimeProperty(OMScriptResult& out);
    virtual void setNewVar(const char* value);
    virtual void getSubVarProperty(OMScriptResult& out);
    // The character at a position of the first record of the name, and a
    // zero; "empty" when not stored or the position is outside 0 ... 31.
    virtual void getSubVar(const char* name, int32_t position, char* out);
    virtual void setSubVar(const char* value);
    // Stores a new variable in the next free record without looking for one
    // of the same name: lookups then see the lower index.
    virtual void newVariable(const char* name, const char* value);
    // Script methods.
    virtual void incSubVar();
    virtual void decSubVar();
    virtual void dump();
    virtual void createArray();
    virtual void setArrayVar(const char* value);
    virtual void getArrayVar(OMScriptResult& out);

    int32_t getVarCount() const { return varCount; }
    int32_t getCapacity() const { return capacity; }
    const char* getFileName() const { return filename.c_str(); }
    // Record i, or null outside 0 ... capacity - 1.
    RDatVariable* getRecord(int32_t index) const;

    // A variables file's path as the object keeps it and says it:
    // upper-cased (the path rules find the file in any case).
    static std::string keptName(const std::string& fileName);
    // The dump's path for a variables file's path: the first ".DAT" of the
    // file-name part and what follows become ".TXT", or ".TXT" is appended.
    static std::string dumpFileName(const std::string& fileName);
    // A variables file that does not hold what was set in it: the event-log
    // line "variables-file not written back: FILE" and, while the program
    // is there to show it and its session is not ending, the alert "Unable
    // to save FILE" under the program's name (programAlertCaption).
    static void sayNotWrittenBack(const std::string& fileName);
    // The event-log line alone, for a change whose failure its program says
    // its own way.
    static void logNotWrittenBack(const std::string& fileName);
    // The alert alone ("Unable to save FILE"), under the same conditions,
    // for players' data a program saves its own way.
    static void alertNotSaved(const std::string& fileName);

protected:
    // Property and method handlers that do nothing.
    void ignoreValue(const char*) {}
    void writeNothing(OMScriptResult&) {}

    // A players' file read (and, when missing, made) in the hold given:
    // only under its lock, the case variant the folder's rule picks.
    RDatFile(int32_t capacity, const char* fileName, host::PlayersHold* hold);

    // Where the name buffer's variable is set (formats::slotToSetIn); -1,
    // logged, when no record is free for it.
    int32_t slotToSet(bool& isNew);
    // Copies a name into the name buffer; false when the store refuses it.
    bool takeName(const char* name);
    // The first record of the name in a plain scan, or null.
    RDatVariable* scan(const char* name) const;
    // Stores the name buffer in the record where a new variable goes after a
    // lookup that did not find it, with the name only, and counts it; null
    // when no record is free.
    RDatVariable* newNamedRecord();
    // Reads a name and a position from the script arguments: the variable
    // of that name, made with the name only when missing (made is then
    // set); null when the name is refused or no record is free.
    RDatVariable* subVarArguments(int32_t& position, bool& made);
    void stepSubVar(int32_t step);
    // The destructor's write-back and its report; false when the file does
    // not hold what the object holds.
    bool writeBack();
    // A players' file's write-back, in a hold of its lock.
    bool writeBackHeld(const formats::VariablesFile& out);
    // Reads (or makes) the file: the constructors' work.
    void open(int32_t capacity, const char* fileName, host::PlayersHold* hold);
    // The file as the object holds it: the used count and every record.
    formats::VariablesFile records() const;

    int32_t varCount = 0;
    int32_t capacity = 0;
    int32_t firstEmpty = -1;
    int32_t lastEmpty = 0;
    RDatVariable* variables[kMaxVariables] = {};
    char nameBuffer[formats::kVariableTextSize] = {};
    char valueBuffer[formats::kVariableTextSize] = {};
    std::string filename;
    // The file as opened and written back.
    std::string filePath;
    // The file can be read but not written: changes stay in memory.
    bool readOnly = false;
    // A players' file read by this object's own hold, written back in another.
    bool playersFile = false;
    // What the file held when it was read.
    std::vector<uint8_t> readImage;
    static inline ProgramItems programItems = nullptr;
};
