// Compiled script files: the writer (format byte 2, little-endian) and the
// reader of both byte orders, which checks a file whole before installing it.
#include <cstdio>
#include <cstring>
#include <memory>

#include "host/system/paths.h"
#include "ropcodes.h"
#include "rscript.h"
#include "rvar.h"

namespace {

// Turns a compiled script and the shared variable table into bytes and back. The writer puts out a
// format byte, the instructions, the operand words and then the variable records, and the reader
// takes the same fields in the same order, so a change to one side needs the same change on the
// other. Reading collects everything in local vectors and checks indexes, jumps and procedure
// labels before it touches the table, which must hold nothing but its built-in entries at that
// point.
void put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

void put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

// An absent text is written as length -1 and an empty one as length 0, so the reader can restore
// hasText_.
void putText(std::vector<uint8_t>& out, bool present, const std::string& text)
{
    if (!present) {
        put32(out, 0xFFFFFFFFu);
        return;
    }
    put32(out, uint32_t(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

// The field order is the one readVariable() expects. The value follows the kind for integers and
// reals alone; a real is stored as decimal text behind a 16-bit length, so 0.5 takes 2+3 bytes.
void putVariable(std::vector<uint8_t>& out, const RVar& v)
{
    put32(out, uint32_t(v.form_));
    put32(out, uint32_t(v.kind_));
    if (v.kind_ == kRVarInteger)
        put32(out, uint32_t(v.integer_));
    if (v.kind_ == kRVarReal) {
        char text[64];
        int n = std::snprintf(text, sizeof text, "%.15g", v.real_);
        put16(out, uint16_t(n));
        out.insert(out.end(), text, text + n);
    }
    put32(out, uint32_t(v.highest_));
    put32(out, uint32_t(v.element_));
    put32(out, uint32_t(v.length_));
    put32(out, uint32_t(v.mark_));
    putText(out, true, v.name_);
    putText(out, v.hasText_, v.text_);
    // An empty operand list is written as -1 for most forms but as a count of 0 for these three.
    // The reader ends up with an empty list in both cases.
    if (v.operands_.empty() && v.form_ != kRVarSubstring && v.form_ != kRVarReference && v.form_ != kRVarExpression) {
        put32(out, 0xFFFFFFFFu);
        return;
    }
    put32(out, uint32_t(v.operands_.size()));
    for (int16_t w : v.operands_)
        put16(out, uint16_t(w));
}

// A bounded cursor over the file's bytes; every read fails past the end.
struct Reader {
    // A failed read leaves p and left as they were.
    const uint8_t* p;
    size_t left;
    bool swap;  // big-endian fields

    bool u32(uint32_t& v)
    {
        if (left < 4)
            return false;
        v = swap ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
                 : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        p += 4;
        left -= 4;
        return true;
    }
    bool i32(int32_t& v)
    {
        uint32_t u;
        if (!u32(u))
            return false;
        v = int32_t(u);
        return true;
    }
    bool u16(uint16_t& v)
    {
        if (left < 2)
            return false;
        v = swap ? uint16_t(p[0] << 8 | p[1]) : uint16_t(p[1] << 8 | p[0]);
        p += 2;
        left -= 2;
        return true;
    }
    bool u8(uint8_t& v)
    {
        if (left < 1)
            return false;
        v = *p++;
        --left;
        return true;
    }
    bool bytes(std::string& out, size_t n)
    {
        if (left < n)
            return false;
        out.assign(reinterpret_cast<const char*>(p), n);
        p += n;
        left -= n;
        return true;
    }
    // A text of a 32-bit length, -1 for none.
    bool text(std::string& out, bool& present)
    {
        // A length beyond the remaining bytes is refused by bytes() before anything is copied.
        uint32_t n;
        if (!u32(n))
            return false;
        present = n != 0xFFFFFFFFu;
        if (!present) {
            out.clear();
            return true;
        }
        return bytes(out, n);
    }
};

// Accepts -1 as well, which ends an operand list or stands for no variable.
bool validIndex(int32_t index, int32_t variables) { return index >= -1 && index < variables; }

// Builds one record and hands it to out only when all its fields pass, so a failure leaves out
// unset. The parameter variables is the full table count, built-in entries included, because
// stored indexes count from the start of the table.
bool readVariable(Reader& r, int32_t variables, std::unique_ptr<RVar>& out)
{
    auto v = std::make_unique<RVar>();
    int32_t form, kind;
    if (!r.i32(form) || !r.i32(kind) || form < kRVarOrdinary || form > kRVarExpression || kind < kRVarEmpty ||
        kind > kRVarReal)
        return false;
    v->form_ = form;
    v->kind_ = kind;
    if (kind == kRVarInteger && !r.i32(v->integer_))
        return false;
    if (kind == kRVarReal) {
        uint16_t n;
        std::string text;
        if (!r.u16(n) || !r.bytes(text, n))
            return false;
        v->real_ = RVarReadNumber(text.data(), text.size());
    }
    if (!r.i32(v->highest_) || !r.i32(v->element_) || !r.i32(v->length_) || !r.i32(v->mark_))
        return false;
    // Here -1 is not accepted for element_, unlike in operand lists.
    if (v->element_ < 0 || v->element_ >= variables || v->mark_ < kRVarAlias || v->mark_ > kRVarMarked)
        return false;
    bool present;
    if (!r.text(v->name_, present) || !r.text(v->text_, v->hasText_))
        return false;
    uint32_t count;
    if (!r.u32(count))
        return false;
    if (count != 0xFFFFFFFFu) {
        // Tested before the resize, so a false count cannot ask for a huge allocation. With 7
        // bytes left at most 3 operands pass, and the u16() calls below cannot fail.
        if (count > r.left / 2)
            return false;
        v->operands_.resize(count);
        for (uint32_t i = 0; i < count; ++i) {
            uint16_t w;
            r.u16(w);
            if (!validIndex(int16_t(w), variables))
                return false;
            v->operands_[i] = int16_t(w);
        }
    }
    // An object cannot be stored: such a variable reads back empty.
    if (v->kind_ == kRVarTrinket) {
        v->kind_ = kRVarEmpty;
        v->hasText_ = false;
        v->text_.clear();
    }
    if (v->kind_ == kRVarEmpty || v->kind_ == kRVarText)
        v->integer_ = 0, v->real_ = 0;
    // This field is not in the file, so it starts at 0.
    v->touched_ = 0;
    out = std::move(v);
    return true;
}

} // namespace

// Built-in entries below kFirstScriptVariable are left out; the reader numbers the records from
// that same index.
void RVarTable::save(std::vector<uint8_t>& out) const
{
    for (int32_t i = kFirstScriptVariable; i < count(); ++i)
        putVariable(out, *vars_[size_t(i)]);
}

bool RVarTable::save(FILE* file) const
{
    std::vector<uint8_t> bytes;
    save(bytes);
    return file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

namespace RScriptFile {

std::vector<uint8_t> write(const RCompiledScript& script)
{
    std::vector<uint8_t> out;
    out.push_back(kFormatNative);
    // The terminator is not written; the reader appends it.
    size_t n = script.code.empty() ? 0 : script.code.size() - 1;
    // The count leaves out the terminator: a script of 7 instructions is stored as 6.
    put32(out, uint32_t(n));
    for (size_t i = 0; i < n; ++i) {
        out.push_back(uint8_t(script.code[i].opcode));
        put16(out, uint16_t(script.code[i].operand));
    }
    put32(out, uint32_t(script.words.size()));
    for (int16_t w : script.words)
        put16(out, uint16_t(w));
    RVarTable& table = RVarTable::instance();
    // This is the full table count, not the number of records that follow, which is smaller by
    // kFirstScriptVariable.
    put32(out, uint32_t(table.count()));
    table.save(out);
    return out;
}

bool write(const RCompiledScript& script, const char* fileName)
{
    std::vector<uint8_t> bytes = write(script);
    if (!fileName)
        return false;
    FILE* file = host::openFile(fileName, "wb");
    if (!file)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The file is closed even after a short write, and a failed close counts as a failure because
    // buffered bytes may be written only then.
    return std::fclose(file) == 0 && ok;
}

// Expects bytes to start at the instruction count, after the format byte. The script is cleared
// first, so it stays empty after a failure, and the table is changed only once every check has
// passed.
bool read(const uint8_t* bytes, size_t size, bool swap, RCompiledScript& script)
{
    script.clear();
    Reader r{bytes, size, swap};
    uint32_t n;
    // An instruction takes 3 bytes. The limit on n comes first, so the product is formed from a
    // bounded count, and it leaves room for the terminator.
    if (!r.u32(n) || n >= uint32_t(RCompiledScript::kMaxInstructions) || n * 3 > r.left)
        return false;
    // The vector is filled with kOpEnd, so entry n remains as the terminator once the loop has set
    // the others.
    std::vector<RInstruction> code(n + 1, RInstruction{kOpEnd, 0});
    for (uint32_t i = 0; i < n; ++i) {
        uint8_t op;
        uint16_t operand;
        r.u8(op);
        r.u16(operand);
        if (!RIsOpcode(op))
            return false;
        code[i] = RInstruction{op, int16_t(operand)};
    }
    uint32_t m;
    if (!r.u32(m) || m > uint32_t(RCompiledScript::kMaxWords) || m * 2 > r.left)
        return false;
    std::vector<int16_t> words(m);
    for (uint32_t i = 0; i < m; ++i) {
        uint16_t w;
        r.u16(w);
        words[i] = int16_t(w);
    }
    uint32_t variables;
    if (!r.u32(variables) || variables < uint32_t(RVarTable::kFirstScriptVariable) ||
        variables > uint32_t(RVarTable::kMaxVariables))
        return false;
    int32_t v = int32_t(variables);
    for (int16_t w : words)
        if (!validIndex(w, v))
            return false;
    for (uint32_t i = 0; i < n; ++i) {
        const RInstruction& in = code[i];
        if (in.opcode == kOpJump || in.opcode == kOpJumpIfFalse) {
            // A jump to n is allowed, as it lands on the appended terminator.
            if (in.operand < 0 || uint32_t(in.operand) > n)
                return false;
        } else if (RHasOperandList(in.opcode)) {
            // The list must lie in the words and end with -1.
            if (in.operand < 0 || uint32_t(in.operand) >= m)
                return false;
            uint32_t k = uint32_t(in.operand);
            while (k < m && words[k] != -1)
                ++k;
            if (k >= m)
                return false;
        }
    }
    std::vector<std::unique_ptr<RVar>> records;
    for (int32_t i = RVarTable::kFirstScriptVariable; i < v; ++i) {
        std::unique_ptr<RVar> record;
        if (!readVariable(r, v, record))
            return false;
        records.push_back(std::move(record));
    }
    // A procedure's variable reads "+N" with N the index of a procedure
    // header (the last one of that name when a script declares it twice).
    // Only an ordinary variable takes the label: a procedure named by a
    // literal keeps the literal's own text, which may start with '+' too.
    for (uint32_t i = 0; i < n; ++i) {
        if (code[i].opcode != kOpProcedure)
            continue;
        int16_t name = words[size_t(code[i].operand)];
        if (name < RVarTable::kFirstScriptVariable)
            continue;
        const RVar& label = *records[size_t(name - RVarTable::kFirstScriptVariable)];
        if (label.form_ != kRVarOrdinary || !label.hasText_ || label.text_.empty() || label.text_[0] != '+')
            continue;
        // The label must name an instruction below n: with n = 20, +12 gives 12, while +20 is
        // refused.
        int32_t target = RProcedureLabel(label.text_, n);
        if (target < 0 || code[size_t(target)].opcode != kOpProcedure)
            return false;
    }
    RVarTable& table = RVarTable::instance();
    // Records get their index from the order of appending, so a table that already holds script
    // variables would shift every stored index.
    if (table.count() != RVarTable::kFirstScriptVariable)
        return false;
    for (auto& record : records)
        table.append(record.release());
    script.code = std::move(code);
    script.words = std::move(words);
    return true;
}

} // namespace RScriptFile

int32_t RProcedureLabel(const std::string& text, size_t count)
{
    if (text.empty() || text[0] != '+')
        return -1;
    double target = RVarReadNumber(text.data() + 1, text.size() - 1);
    // Asked the other way round so that a NaN fails too.
    if (!(target >= 0 && target < double(count)))
        return -1;
    return int32_t(target);
}
