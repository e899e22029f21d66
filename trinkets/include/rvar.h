#pragma once
// Script variables. Every word a script names (variable, literal, procedure
// label, array element, indexed or substring reference, expression) is one
// RVar in the process-wide RVarTable, and compiled code refers to it by its
// index. A variable holds text, an integer, a real or a scriptable object;
// any value reads as text, integer, real or object. An empty variable reads
// as its own name, so bare words are their own text.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

class OMScriptableObject;

// Forms of a variable, decided by its name when it is created.
enum RVarForm : int32_t {
    kRVarOrdinary = 0,
    kRVarLiteral = 1,
    kRVarReference = 2,  // a.i.j: stands for the element named by i and j
    kRVarSubstring = 3,  // a|b, a|b|c, a||c
    kRVarExpression = 4,
    kRVarBuilding = 5,   // an expression while it is compiled
};

// Kinds of value.
enum RVarKind : int32_t {
    kRVarEmpty = 0,
    kRVarTrinket = 1,
    kRVarText = 2,
    kRVarInteger = 3,
    kRVarReal = 4,
};

// Marks: 0 owns the object it holds, 1 holds one it does not own, -1 alias.
enum : int32_t { kRVarOwner = 0, kRVarMarked = 1, kRVarAlias = -1 };

// Lengths given to setText with a null text.
enum : int32_t { kRVarRefresh = -1, kRVarEmptyDelete = -2, kRVarEmptyKeep = -3 };

// The text an object-holding variable reads as.
inline constexpr char kRVarTrinketChar = char(0xA5);

// Error codes of expression compiling and evaluation.
enum : int32_t {
    kRExprUnbalanced = 1,
    kRExprTooLong = 2,
    kRExprMissingOperand = 3,
    kRExprIntegerDivide = 4,
    kRExprDomain = 5,
    kRExprUnquoted = 6,
    kRExprTextOperand = 7,
};

class RVar {
public:
    RVar() = default;
    RVar(const std::string& name, int32_t form);
    ~RVar();
    RVar(const RVar&) = delete;
    RVar& operator=(const RVar&) = delete;

    // Stores a text (ordinary variables only; an alias forwards to what it
    // stands for). A text that starts with a number character is also a
    // number. A null text: kRVarEmptyDelete empties, deleting an owned
    // object; kRVarEmptyKeep empties without deleting; kRVarRefresh
    // rewrites the text of a number.
    void setText(const char* text, int32_t length = -1);
    void setText(const std::string& text) { setText(text.data(), int32_t(text.size())); }
    void setInteger(int32_t value);
    void setReal(double value);
    void setTrinket(OMScriptableObject* trinket);
    // Copies the value of another variable: objects are cloned between two
    // owners, shared otherwise; an alias is re-pointed at the source.
    void assign(RVar* source);

    // The value as text. Answers 0, or minus the length of a generated
    // text ("?"), or for an indexed reference the index of the variable it
    // stands for.
    int32_t getText(std::string& out) const;
    std::string text() const { std::string s; getText(s); return s; }
    // The text without a copy where the variable holds one; generated texts
    // come from two buffers used in turn.
    const char* getTextPointer(int32_t* length) const;
    void getInteger(int32_t* out) const;
    void getReal(double* out) const;
    void getTrinket(OMScriptableObject** out) const;
    int32_t integer() const { int32_t v; getInteger(&v); return v; }
    double real() const { double v; getReal(&v); return v; }
    OMScriptableObject* trinket() const { OMScriptableObject* t; getTrinket(&t); return t; }
    // The kind of the value that reading gives (references, substrings
    // and expressions are resolved first).
    int32_t valueKind() const;

    void mark() { mark_ = kRVarMarked; }

    // Empties the variable; an owned object is deleted when asked.
    void release(bool deleteTrinket);

    // Byte-order helpers of the file formats.
    static void swapShorts(void* words, size_t count);
    static void swapLongs(void* words, size_t count);
    static uint16_t swapShort(uint16_t word);
    // Copies count bytes from the cursor and advances it; a 2- or 4-byte
    // value is swapped when asked.
    static void copyBytes(void* to, const uint8_t*& cursor, size_t count, bool swap);

    const std::string& name() const { return name_; }
    int32_t form() const { return form_; }
    int32_t kind() const { return kind_; }
    int32_t markValue() const { return mark_; }
    bool hasText() const { return hasText_; }
    const std::string& storedText() const { return text_; }
    bool owns(const OMScriptableObject* t) const { return kind_ == kRVarTrinket && trinket_ == t && mark_ == kRVarOwner; }
    bool holds(const OMScriptableObject* t) const { return kind_ == kRVarTrinket && trinket_ == t; }

    // Fields, in the order of the compiled-file record. Public so that the
    // table, the expression code and the file reader fill them directly.
    int32_t length_ = -1;       // text length; operand count for expressions and references; '|' count for substrings
    std::string name_;
    std::string text_;          // the value text; the prefix code for expressions
    bool hasText_ = false;
    int32_t mark_ = kRVarOwner;
    int32_t element_ = 0;       // first element of an array, or the variable an alias stands for
    int32_t highest_ = 0;       // highest element number of the array named after this variable
    int32_t form_ = kRVarOrdinary;
    int32_t kind_ = kRVarEmpty;
    int32_t integer_ = 0;
    double real_ = 0;
    OMScriptableObject* trinket_ = nullptr;
    std::vector<int16_t> operands_;
    int32_t touched_ = 0;

    // The variable whose stored value is what reading this one gives;
    // generated values (substrings, expressions, "?") are made in scratch.
    const RVar* resolve(RVar& scratch) const;

private:
    friend class RVarTable;
    void storeNumberText(int32_t length);
    void normalise(int32_t previousLength);
    RVar* aliasTarget() const;
};

// Substrings, references and expressions read other variables while they
// are read, and a compiled file can make such reads lead back to themselves
// or fan out without end. A nested read is refused (the variable reads as
// the empty text) when that variable is already being read, past kMaxDepth
// nested reads, and once the outermost read has made kMaxReads of them.
class RVarReadGuard {
public:
    static constexpr size_t kMaxDepth = 64;
    static constexpr int32_t kMaxReads = 4096;

    explicit RVarReadGuard(const RVar* variable);
    ~RVarReadGuard();
    RVarReadGuard(const RVarReadGuard&) = delete;
    RVarReadGuard& operator=(const RVarReadGuard&) = delete;
    bool refused() const { return refused_; }

private:
    bool refused_;
};

// Reads a number the way a text that starts with a number character is
// read: sign, digits, point, digits, exponent; nothing readable gives 0.
double RVarReadNumber(const char* text, size_t length);
// The whole number of the integer type Whole that a real gives, cut toward
// zero: a real that is not a number gives 0 and one past either end of the
// type (infinities too) gives that end, so no real converts out of range.
template <class Whole>
Whole RVarWholeNumber(double real)
{
    if (std::isnan(real))
        return 0;
    if (real >= double(std::numeric_limits<Whole>::max()))
        return std::numeric_limits<Whole>::max();
    if (real <= double(std::numeric_limits<Whole>::min()))
        return std::numeric_limits<Whole>::min();
    return Whole(real);
}
// True for the characters that make a text a number: digit . - +
inline bool RVarIsNumberChar(char c) { return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+'; }

class RVarTable {
public:
    // Compiled code holds variable indexes in 16 bits.
    static constexpr int32_t kMaxVariables = 32767;
    static constexpr int32_t kGrowBy = 128;
    static constexpr int32_t kSystem = 0;
    static constexpr int32_t kReceiver = 1;
    static constexpr int32_t kResult = 2;
    static constexpr int32_t kFirstScriptVariable = 3;

    static RVarTable& instance();

    // Creates the three predefined variables (once; a second call does nothing).
    void init();
    // Deletes every variable (deleting the objects they own).
    void clear();
    // Empties the table and makes the predefined variables again.
    void reset() { clear(); init(); }

    int32_t find(const char* name, int32_t length = -1) const;
    int32_t find(const std::string& name) const { return find(name.data(), int32_t(name.size())); }
    // Finds or creates the variable or literal that the name makes; -1 when
    // the table is full.
    int32_t add(const char* name, int32_t length = -1, const char* initialText = nullptr);
    int32_t add(const std::string& name) { return add(name.data(), int32_t(name.size())); }
    // The same for a given form; expressions are shared by their text.
    int32_t findOrAdd(const char* name, int32_t length, int32_t form);
    // Appends a variable as it stands (the compiled-file reader); -1 when full.
    int32_t append(RVar* variable);
    RVar* at(int32_t index) const { return index >= 0 && index < count() ? vars_[size_t(index)] : nullptr; }
    int32_t count() const { return int32_t(vars_.size()); }
    int32_t indexOf(const RVar* variable) const;
    bool full() const { return count() >= kMaxVariables; }

    // The object held by the named variable; with mark the variable stops
    // owning it (the caller takes it over).
    OMScriptableObject* findTrinket(const char* name, bool mark = false);
    const char* nameOfTrinket(const OMScriptableObject* trinket) const;
    // Empties every variable that holds the object; deletes it, when asked,
    // if one of them owned it. Answers whether the first holder was no alias.
    bool forgetTrinket(OMScriptableObject* trinket, bool deleteIt);
    // Empties every owner that holds an object; when asked, deletes those
    // objects after emptying every other variable that held one.
    void clearTrinketHolders(bool deleteThem);
    // Empties, without deleting it, every variable that holds the object.
    void dropHolders(const OMScriptableObject* trinket);
    void setTrinket(const char* name, OMScriptableObject* trinket);
    void addTrinketElement(const char* name, OMScriptableObject* trinket);
    // Creates the next element (base.N) of the array named by the variable.
    int32_t newElement(int32_t base);

    // The index of the variable an indexed reference stands for (created
    // when missing), or -1.
    int32_t resolveReference(const RVar& reference);

    // Procedure labels (variables whose text starts with '+').
    const char* firstProcedure();
    const char* nextProcedure();
    // Unmarked ordinary variables from index 2 whose text does not start
    // with '+'; kind -1 takes every kind. currentTrinket is the object of
    // the last one given.
    const char* firstVariable(int32_t kind = -1);
    const char* nextVariable();
    OMScriptableObject* currentTrinket() const { return iterationTrinket_; }
    // The elements of the named array, from its first element on.
    const char* firstElement(const char* name);
    const char* nextElement();

    // Writes every variable from index 3 (compiled-file variable records).
    bool save(FILE* file) const;
    void save(std::vector<uint8_t>& out) const;

private:
    RVarTable() = default;
    int32_t create(const std::string& name, int32_t form, const char* initialText);
    void setUpForm(RVar& v, int32_t index);
    void noteElement(const std::string& name, int32_t index);

    std::vector<RVar*> vars_;
    bool initialised_ = false;
    // Lookup by name: the first variable of the name that is no expression,
    // and the expressions by their text.
    std::unordered_map<std::string, int32_t> byName_;
    std::unordered_map<std::string, int32_t> expressions_;
    // Arrays whose elements exist: base name -> {first element, highest number}.
    std::unordered_map<std::string, std::pair<int32_t, int32_t>> arrays_;
    int32_t procedurePosition_ = 0;
    int32_t variablePosition_ = 0;
    int32_t variableKind_ = -1;
    OMScriptableObject* iterationTrinket_ = nullptr;
    std::string elementBase_;
    int32_t elementNumber_ = 0;
};
