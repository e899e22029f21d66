/*
 * Turns a script description into one byte stream: an order mark, the instructions, the words,
 * then the variable records. Each list follows its count, and all multi-byte numbers go through
 * one helper that applies the chosen order.
 */
#include "tools/lib/compiled_script_writer.h"

#include "tools/lib/byte_fields.h"

namespace tools {

namespace {

struct Out {
    std::vector<uint8_t>& bytes;
    bool big;
    void u16(uint32_t v) { big ? appendBE16(bytes, v) : appendLE16(bytes, v); }
    void u32(uint32_t v) { big ? appendBE32(bytes, v) : appendLE32(bytes, v); }
    void text(const std::optional<std::string>& t)
    {
        // A missing text and an empty one stay distinct: the first has the length 0xFFFFFFFF, the
        // second 0.
        if (!t) {
            u32(0xFFFFFFFFu);
            return;
        }
        u32(uint32_t(t->size()));
        bytes.insert(bytes.end(), t->begin(), t->end());
    }
};

} // namespace

std::vector<uint8_t> writeCompiledScript(const CompiledScriptDescription& script, bool bigEndian)
{
    std::vector<uint8_t> bytes;
    Out out{bytes, bigEndian};
    // A single byte, so it reads the same in either order.
    bytes.push_back(bigEndian ? 1 : 2);
    out.u32(uint32_t(script.code.size()));
    for (const ScriptInstruction& in : script.code) {
        bytes.push_back(in.opcode);
        out.u16(uint16_t(in.operand));
    }
    out.u32(uint32_t(script.words.size()));
    for (int16_t w : script.words)
        out.u16(uint16_t(w));
    // The stored count is three above the records that follow: two variables give 5.
    out.u32(uint32_t(script.variables.size() + 3));
    for (const ScriptVariableRecord& v : script.variables) {
        out.u32(uint32_t(v.form));
        out.u32(uint32_t(v.kind));
        // Only kinds 3 and 4 carry a value here, so a record's length depends on its kind.
        if (v.kind == 3)
            out.u32(uint32_t(v.integer));
        if (v.kind == 4) {
            out.u16(uint16_t(v.realText.size()));
            bytes.insert(bytes.end(), v.realText.begin(), v.realText.end());
        }
        out.u32(uint32_t(v.highest));
        out.u32(uint32_t(v.element));
        out.u32(uint32_t(v.length));
        out.u32(uint32_t(v.mark));
        out.text(v.name);
        out.text(v.text);
        if (!v.operands) {
            out.u32(0xFFFFFFFFu);
        } else {
            out.u32(uint32_t(v.operands->size()));
            for (int16_t w : *v.operands)
                out.u16(uint16_t(w));
        }
    }
    return bytes;
}

} // namespace tools
