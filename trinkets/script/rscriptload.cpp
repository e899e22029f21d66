// Loading scripts by name and from streams.
#include "rscriptload.h"

#include <cstdio>

#include "host/system/paths.h"
#include "omistream.h"

namespace RScriptLoad {

namespace {

// The wording depends only on whether an opener is set, not on which lookup failed: "intro" gives
// "intro not found" with an opener and "can't find intro" without one.
std::string missingAlert(const std::string& name, const Finder& finder)
{
    return finder.opener ? name + " not found" : "can't find " + name;
}

RScriptText missing(const std::string& name, const Finder& finder)
{
    RScriptText t;
    t.kind = RScriptText::kMissing;
    t.name = name;
    t.alert = missingAlert(name, finder);
    return t;
}

// The kind comes from the bytes, not from the name or its extension, so file and opener results
// are classified alike. The bytes are tested before they are moved into the result.
RScriptText fromBytes(const std::string& name, std::vector<uint8_t> bytes)
{
    RScriptText t;
    t.name = name;
    t.kind = RScriptFile::isCompiled(bytes.data(), bytes.size()) ? RScriptText::kCompiled : RScriptText::kSource;
    t.bytes = std::move(bytes);
    return t;
}

// The opener passes ownership of the stream to this function, which deletes it once readStream()
// has copied the contents out. A null stream means the script is missing.
RScriptText throughOpener(const std::string& name, const Finder& finder)
{
    OMIStream* stream = finder.opener(name.c_str());
    if (!stream)
        return missing(name, finder);
    std::vector<uint8_t> bytes = readStream(*stream);
    delete stream;
    // No size limit applies to streams.
    return fromBytes(name, std::move(bytes));
}

} // namespace

// Refuses an empty name, a leading slash of either kind, a colon anywhere and any ".." part. Only
// whole parts count: "a/../b" is refused, while "a..b" is one part and passes.
bool isRelativeName(const std::string& name)
{
    if (name.empty())
        return false;
    if (name[0] == '\\' || name[0] == '/')
        return false;
    if (name.find(':') != std::string::npos)
        return false;
    size_t start = 0;
    for (;;) {
        // For "sub/x" the first turn takes "sub" and moves start to 4, and the second finds no
        // separator, takes "x" and accepts. After a trailing slash start equals the length, which
        // substr() still allows, giving an empty last part.
        size_t end = name.find_first_of("\\/", start);
        std::string part = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part == "..")
            return false;
        if (end == std::string::npos)
            return true;
        start = end + 1;
    }
}

// Drains and closes the stream but does not delete it; that stays with the caller. A zero or
// negative count, or a null data pointer, ends the reading, and what came before is kept.
std::vector<uint8_t> readStream(OMIStream& stream)
{
    std::vector<uint8_t> bytes;
    stream.setBufferSize(-1);
    for (;;) {
        int32_t n = stream.deliver();
        if (n <= 0 || !stream.getData())
            break;
        bytes.insert(bytes.end(), stream.getData(), stream.getData() + n);
    }
    stream.close();
    return bytes;
}

RScriptText readByName(const std::string& name, const Finder& finder, bool fromScript)
{
    // Names that come from a script must be relative; the host's own calls pass fromScript as
    // false and may use full paths.
    if (name.empty() || (fromScript && !isRelativeName(name)))
        return missing(name, finder);
    // With openerFirst the opener's answer is final: a null stream reports the script missing and
    // the disk is not tried. Otherwise the disk comes first and the opener is the fallback.
    if (finder.opener && finder.openerFirst)
        return throughOpener(name, finder);
    std::FILE* file = host::openFile(name, "rb");
    if (!file)
        return finder.opener ? throughOpener(name, finder) : missing(name, finder);
    std::vector<uint8_t> bytes;
    // The first byte is read alone because it decides whether the source limit applies to the
    // rest. An empty file yields EOF, which must not be stored as a byte.
    int first = std::fgetc(file);
    bool compiled = first == RScriptFile::kFormatNative || first == RScriptFile::kFormatSwapped;
    if (first != EOF)
        bytes.push_back(uint8_t(first));
    uint8_t block[16384];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, file)) > 0) {
        bytes.insert(bytes.end(), block, block + n);
        // Stopping here keeps an oversized source from being read whole; at most one block beyond
        // the limit is held.
        if (!compiled && bytes.size() > kMaxSource)
            break;
    }
    std::fclose(file);
    // The loop also ends at the end of the file, so the size is tested again. Exactly kMaxSource
    // bytes is still accepted.
    if (!compiled && bytes.size() > kMaxSource) {
        RScriptText t;
        t.kind = RScriptText::kTooLong;
        t.name = name;
        t.alert = "Script too long";
        return t;
    }
    return fromBytes(name, std::move(bytes));
}

RLoadedScript loadBytes(const std::string& name, const std::vector<uint8_t>& bytes, const Finder& finder)
{
    RLoadedScript result;
    result.name = name;
    if (RScriptFile::isCompiled(bytes.data(), bytes.size())) {
        // The first byte only tells the byte order, so the reader gets the data from the second
        // byte on.
        bool swap = bytes[0] == RScriptFile::kFormatSwapped;
        if (!RScriptFile::read(bytes.data() + 1, bytes.size() - 1, swap, result.script)) {
            // Found but unreadable: a damaged file, not a missing one (a
            // source whose first byte is 1 or 2 reads as a compiled file).
            result.status = RLoadedScript::kRefused;
            result.alerts.push_back(name + " is damaged");
            return result;
        }
        result.status = RLoadedScript::kLoaded;
        return result;
    }
    // Includes are fetched through the same finder with fromScript true, so an included name must
    // be relative even when the outer script was opened by a full path.
    RScriptCompiler compiler([&finder](const std::string& include) { return readByName(include, finder, true); });
    if (compiler.compile(name, bytes.data(), bytes.size(), result.script)) {
        result.status = RLoadedScript::kLoaded;
        return result;
    }
    result.alerts = compiler.alerts();
    // A fatal compiler error is reported as kMissing, other errors as kCompileFailed; install()
    // treats fatal results differently from ordinary failures.
    result.status = compiler.fatal() ? RLoadedScript::kMissing : RLoadedScript::kCompileFailed;
    return result;
}

RLoadedScript load(const std::string& name, const Finder& finder, bool fromScript)
{
    RScriptText text = readByName(name, finder, fromScript);
    if (text.kind == RScriptText::kMissing || text.kind == RScriptText::kTooLong) {
        RLoadedScript result;
        result.name = name;
        result.status = text.kind == RScriptText::kTooLong ? RLoadedScript::kTooLong : RLoadedScript::kMissing;
        result.alerts.push_back(text.alert);
        return result;
    }
    return loadBytes(name, text.bytes, finder);
}

// The caller keeps ownership of the stream, which readStream() leaves closed. The finder serves
// only the includes of a source script.
RLoadedScript load(OMIStream* stream, const Finder& finder)
{
    if (!stream) {
        RLoadedScript result;
        result.status = RLoadedScript::kMissing;
        result.alerts.push_back(" not found");
        return result;
    }
    std::string name;
    // The class name is compared before the cast because only a file stream can supply a name.
    // Other streams load with an empty name, which then also appears in their alerts.
    if (std::string(stream->className()) == "OMIStreamFile") {
        const char* fileName = static_cast<OMIStreamFile*>(stream)->getFileName();
        name = fileName ? fileName : "";
    }
    return loadBytes(name, readStream(*stream), finder);
}

} // namespace RScriptLoad
