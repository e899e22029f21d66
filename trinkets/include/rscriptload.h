#pragma once
// Script loading: a script by name (from the current folder, or from the
// program's stream opener) or from a stream, as source text that is
// compiled or as a compiled file that is checked and installed.
#include <cstdint>
#include <string>
#include <vector>

#include "rcompiler.h"
#include "rscript.h"

class OMIStream;

// A program's source of script streams: a new stream for a script name,
// or null. The caller deletes the stream.
typedef OMIStream* (*RStreamOpener)(const char* name);

struct RLoadedScript {
    enum Status {
        kLoaded,
        kMissing,        // "can't find " + name, or name + " not found"
        kTooLong,        // "Script too long"
        kRefused,        // name + " is damaged": a compiled file that fails its checks
        kCompileFailed,  // the compiler's alerts; the thread does not start
    };
    Status status = kMissing;
    std::string name;  // the current script name
    RCompiledScript script;
    std::vector<std::string> alerts;

    bool loaded() const { return status == kLoaded; }
    // The program ends with exit code 1 after the alerts.
    bool fatal() const { return status == kMissing || status == kTooLong || status == kRefused; }
};

namespace RScriptLoad {

// Source files by name hold at most this many bytes.
constexpr size_t kMaxSource = 65535;

// How a thread finds scripts by name.
struct Finder {
    RStreamOpener opener = nullptr;
    // The stream opener alone, never the bare name (the pre-assessment).
    bool openerFirst = false;
};

// Names taken from script text must be relative: no drive, no leading
// separator, no ".." part.
bool isRelativeName(const std::string& name);

// The bytes of a script by name, or why there are none. fromScript names
// (includes, calls, switches) that are not relative count as missing.
RScriptText readByName(const std::string& name, const Finder& finder, bool fromScript);
// The bytes of a stream, read whole.
std::vector<uint8_t> readStream(OMIStream& stream);

// Loads a script into the variable table, which holds only its three
// predefined variables: compiled files are checked and installed, source
// is compiled (includes found as fromScript names).
RLoadedScript load(const std::string& name, const Finder& finder, bool fromScript);
RLoadedScript load(OMIStream* stream, const Finder& finder);
// Compiles or installs bytes already read.
RLoadedScript loadBytes(const std::string& name, const std::vector<uint8_t>& bytes, const Finder& finder);

} // namespace RScriptLoad
