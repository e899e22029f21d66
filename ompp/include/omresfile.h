#pragma once
// The open resource files and the resource lookup: program code opens its
// resource container files by name, and every loader asks for a resource by
// number and type without saying which file holds it. Only kept files take
// part in lookups; the most recently opened kept file that holds the number
// wins. A resource that no kept file holds stops the program (dialog 4011).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "omrestypeindex.h"

class OMIStream;

class OMResFile {
public:
    // Type names are copied into an 8-byte buffer: at most 7 characters.
    static constexpr size_t kMaxTypeNameLength = 7;

    virtual ~OMResFile();
    OMResFile(const OMResFile&) = delete;
    OMResFile& operator=(const OMResFile&) = delete;

    // A new input stream over a resource of this file (the lookup's
    // openResource below is the one callers use).
    virtual OMIStream* openFileResource(int32_t id, const char* typeName, int32_t size) = 0;
    // The names of the resource types the file holds.
    virtual std::vector<std::string> getTypes() = 0;
    // The numbers of the file's resources of one type.
    virtual std::vector<uint16_t> getIds(const char* typeName) = 0;

    // Finds the open file of that name (ignoring case) or opens and indexes
    // it; counts one more open, and with keep one more keep.
    static void open(const char* fileName, bool keep);
    // One more keep on an open file of that name.
    static void addRef(const char* fileName);
    // With keep one keep less; one open less. The file is deleted when its
    // open count falls from 1 to 0 with no keep left.
    static void close(const char* fileName, bool keep);

    // The lookup: a new stream (the caller deletes it) over resource (id,
    // typeName) of the winning file. size: -1 whole, 0 default blocks, or a
    // block size. Null for an id below 1 or a type name that is null, empty
    // or longer than kMaxTypeNameLength. While no kept file holds the
    // resource, dialog 4011: Retry reads the kept files again and searches
    // again, Exit (or the dialog closed) ends the program (exit code -1);
    // during an end it asks nothing and gives null. In the pre-assessment's
    // profile the program ends with exit code -1 at once, without the dialog.
    static OMIStream* openResource(int32_t id, const char* typeName, int32_t size);
    // The kept file that wins for (id, typeName), or null.
    static OMResFile* findFile(int32_t id, const char* typeName);

    // The open file of that name, or null.
    static OMResFile* find(const char* fileName);
    // The open files, in order of opening.
    static const std::vector<OMResFile*>& openFiles();
    // The index of every open file's resources.
    static const OMResTypeIndex& typeIndex();

    const char* getFileName() const { return fileName_.c_str(); }
    int32_t getOpenCount() const { return openCount_; }
    int32_t getKeepCount() const { return keepCount_; }

protected:
    explicit OMResFile(const char* fileName);
    // Places the file's resources in the type index.
    void index();
    // Reads the file again after a failed lookup (the concrete kind forgets
    // what it had read) and places its resources anew.
    virtual void reload();

private:
    // Dialog 4011's Retry: the kept files are read and indexed again.
    static void reloadKeptFiles();

    int32_t openCount_ = 0;
    int32_t keepCount_ = 0;
    std::string fileName_;
};

// The one concrete kind: resource container files.
class OMResFileDLL16 : public OMResFile {
public:
    explicit OMResFileDLL16(const char* fileName);
    ~OMResFileDLL16() override;

    OMIStream* openFileResource(int32_t id, const char* typeName, int32_t size) override;
    std::vector<std::string> getTypes() override;
    std::vector<uint16_t> getIds(const char* typeName) override;

protected:
    void reload() override;

private:
    // Whether the file holds a use of its container's cache record (not
    // when the named file registry held the file at its opening).
    bool usesRecord_ = false;
};
