#pragma once
// Compiled script files from a plain description, in either byte order:
// the format byte (2 little-endian, 1 big-endian), the instructions, the
// operand words and the variable records from index 3.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tools {

struct ScriptVariableRecord {
    int32_t form = 0;
    int32_t kind = 0;
    int32_t integer = 0;      // kind 3
    std::string realText;     // kind 4
    int32_t highest = 0;
    int32_t element = 0;
    int32_t length = -1;
    int32_t mark = 0;
    std::optional<std::string> name;
    std::optional<std::string> text;
    std::optional<std::vector<int16_t>> operands;
};

struct ScriptInstruction {
    uint8_t opcode;
    int16_t operand;
};

struct CompiledScriptDescription {
    std::vector<ScriptInstruction> code;  // without the terminator
    std::vector<int16_t> words;
    std::vector<ScriptVariableRecord> variables;  // from index 3
};

std::vector<uint8_t> writeCompiledScript(const CompiledScriptDescription& script, bool bigEndian);

} // namespace tools
