#pragma once
// A compiled script: the instructions and the operand words that the
// executor runs. Its variables live in the variable table (from index 3).
#include <cstdint>
#include <string>
#include <vector>

struct RInstruction {
    int32_t opcode;
    int16_t operand;  // first operand word, jump target, or 0
};

struct RCompiledScript {
    // Compile buffers: 8,000 instructions (the terminator included) and
    // 20,000 operand words.
    static constexpr int32_t kMaxInstructions = 8000;
    static constexpr int32_t kMaxWords = 20000;

    std::vector<RInstruction> code;  // ends with the opcode-0 instruction
    std::vector<int16_t> words;      // starts 0, 1, 2; each list ends with -1

    void clear() { code.clear(); words.clear(); }
    bool empty() const { return code.empty(); }
};

// The instruction a procedure label "+N" names in a script of count
// instructions: N read as a number (RVarReadNumber) and cut toward zero,
// or -1 when the text is no label or N is not an index below count.
int32_t RProcedureLabel(const std::string& text, size_t count);

// A listing of the code and the variables from index 3: one line per
// instruction (index, opcode, operand and the names of its operand words)
// and one per variable (index, form, kind, name and text), tab-separated.
std::string RDumpScript(const RCompiledScript& script);

// Compiled files: a format byte (2 as written, 1 for the other byte order),
// then the counted instructions, operand words and variable records.
namespace RScriptFile {

constexpr uint8_t kFormatNative = 2;
constexpr uint8_t kFormatSwapped = 1;

// True when the first byte of a script marks a compiled file.
inline bool isCompiled(const uint8_t* bytes, size_t size)
{
    return size > 0 && (bytes[0] == kFormatNative || bytes[0] == kFormatSwapped);
}

// Reads a compiled file (its bytes after the format byte) into script and
// appends its variables to the table, which must hold only the three
// predefined ones. Every count, opcode, index and target is checked first:
// a bad file installs nothing and answers false.
bool read(const uint8_t* bytes, size_t size, bool swap, RCompiledScript& script);

// The whole file: format byte 2, code, words and every variable from index 3.
std::vector<uint8_t> write(const RCompiledScript& script);
bool write(const RCompiledScript& script, const char* fileName);

} // namespace RScriptFile
