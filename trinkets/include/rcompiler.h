#pragma once
// The script compiler: turns script text, one statement per line, into the
// instructions and operand words of a compiled script. Included files are
// read through the reader the caller gives.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "rscript.h"

// A script read by name: its text (source or compiled bytes) or why not.
struct RScriptText {
    enum Kind { kSource, kCompiled, kMissing, kTooLong };
    Kind kind = kMissing;
    std::string name;
    std::vector<uint8_t> bytes;
    std::string alert;  // the alert of a missing or oversized script
};

class RScriptCompiler {
public:
    // The block stack (keywords and '[' blocks), the include depth.
    static constexpr int32_t kMaxBlocks = 2048;
    static constexpr int32_t kMaxIncludeDepth = 32;

    typedef std::function<RScriptText(const std::string& name)> IncludeReader;

    explicit RScriptCompiler(IncludeReader reader = nullptr) : reader_(std::move(reader)) {}

    // Compiles source bytes. On failure the script is empty and alerts()
    // holds the texts to show; fatal() tells that an include was missing or
    // too long (the program ends then).
    bool compile(const std::string& name, const uint8_t* bytes, size_t size, RCompiledScript& script);

    const std::vector<std::string>& alerts() const { return alerts_; }
    bool fatal() const { return fatal_; }

    // The text the compiler works on: the bytes up to a NUL, a line feed
    // that follows no carriage return made a carriage return, then a
    // carriage return and a NUL.
    static std::string sourceText(const uint8_t* bytes, size_t size);

private:
    enum Step { kStatement, kBlockEnd, kEnd, kFailed };
    struct Source {
        std::string name;
        std::string text;
        size_t pos = 0;
    };

    Step statement();
    Step keyword(int32_t token);
    // chain: for an else, the jumps of the earlier branches of its chain.
    Step body(int32_t token, int32_t at, std::vector<int32_t> chain = {});
    Step assignment(size_t targetStart, size_t targetLength);
    Step include();
    bool operands(int32_t& first);
    bool emit(int32_t opcode, int32_t operand);
    bool pushWord(int32_t word);
    bool readWord(bool assignmentLeft, size_t& start, size_t& length);
    void skipInline();
    bool fail(int32_t code);
    bool enterBlock();
    // Skips blanks; true when the word "if" comes next on the line.
    bool ifFollows();

    Source& current() { return sources_.back(); }
    char at() { return current().text[current().pos]; }

    IncludeReader reader_;
    std::vector<Source> sources_;
    RCompiledScript* out_ = nullptr;
    std::vector<std::string> alerts_;
    int32_t error_ = 0;
    bool fatal_ = false;
    size_t wordStart_ = 0;
    int32_t blocks_ = 0;
    int32_t brackets_ = 0;
    int32_t loops_ = 0;
    // The end marker of the if just compiled, and the jumps of the earlier
    // branches of its if ... else if chain.
    int32_t lastIfEnd_ = -1;
    std::vector<int32_t> chain_;
};
