// One script variable: storing, normalising and reading its value.
#include "rvar.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "omscrptb.h"
#include "rexpr.h"

namespace {

// The substrings, references and expressions being read, outermost first,
// and the nested reads the outermost one has made.
std::vector<const RVar*> gReading;
int32_t gReads = 0;

// Alias chains made by assignment are short; a cycle must not hang a read.
constexpr int kMaxAliasHops = 64;

// Plain comparisons keep the test independent of the locale and defined for negative char values.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The start of the text the two generated-text buffers hand out in turn.
std::string gGenerated[2];
// Flips between 0 and 1 in getTextPointer(), so a generated text survives one further generated
// text and is overwritten by the second after it.
int gNextGenerated = 0;

} // namespace

// Reads the longest numeric start of the text and ignores what follows: "12abc" gives 12 and "abc"
// gives 0. The text needs no terminator, as the scan is bounded by length.
double RVarReadNumber(const char* text, size_t length)
{
    // Decimal only: sign, digits, point, digits, exponent. Hexadecimal,
    // "inf" and "nan" are not numbers in a script.
    size_t i = 0;
    if (i < length && (text[i] == '-' || text[i] == '+'))
        ++i;
    size_t digits = 0;
    while (i < length && isDigit(text[i])) { ++i; ++digits; }
    if (i < length && text[i] == '.') {
        ++i;
        while (i < length && isDigit(text[i])) { ++i; ++digits; }
    }
    // A lone sign or point is not a number, so "-" and "." read as 0.
    if (digits == 0)
        return 0;
    // The exponent is taken when at least one digit follows it. In "3e+" i stays behind the 3, and
    // the value is 3.
    if (i < length && (text[i] == 'e' || text[i] == 'E')) {
        size_t e = i + 1;
        if (e < length && (text[e] == '-' || text[e] == '+'))
            ++e;
        if (e < length && isDigit(text[e])) {
            while (e < length && isDigit(text[e]))
                ++e;
            i = e;
        }
    }
    // strtod needs a terminated text and accepts more than a script may write. The copy ends where
    // the scan stopped, so "0x10" reaches it as "0". The test against the buffer size leaves room
    // for the terminator; longer numbers go to the heap.
    char small[64];
    std::string big;
    const char* number = small;
    if (i < sizeof small) {
        std::memcpy(small, text, i);
        small[i] = 0;
    } else {
        big.assign(text, i);
        number = big.c_str();
    }
    return std::strtod(number, nullptr);
}

// Guards one nested read for the lifetime of the guard object. A read is refused when too many are
// open, when the outermost read has caused too many in total, or when this variable is already
// being read further out, which would recurse without end.
RVarReadGuard::RVarReadGuard(const RVar* variable)
{
    // With nothing open this is an outermost read, so the total starts again.
    if (gReading.empty())
        gReads = 0;
    refused_ = gReading.size() >= kMaxDepth || ++gReads > kMaxReads ||
               std::find(gReading.begin(), gReading.end(), variable) != gReading.end();
    if (!refused_)
        gReading.push_back(variable);
}

RVarReadGuard::~RVarReadGuard()
{
    // A refused guard pushed nothing, so popping here would remove the entry of an outer read.
    if (!refused_)
        gReading.pop_back();
}

RVar::RVar(const std::string& name, int32_t form) : name_(name), form_(form) {}

RVar::~RVar() { release(true); }

// Follows the chain of aliases to the variable that holds the value. Null means this variable
// stands for itself: it is no alias, its index is 0 or less, or the chain does not end. Callers
// then go on with their own fields.
RVar* RVar::aliasTarget() const
{
    if (mark_ != kRVarAlias || element_ <= 0)
        return nullptr;
    RVar* target = RVarTable::instance().at(element_);
    // A chain that returns to this variable is caught by the comparison; a cycle further along
    // that does not include it is ended by the hop limit.
    for (int hop = 0; target && hop < kMaxAliasHops; ++hop) {
        if (target == this)
            return nullptr;
        if (target->mark_ != kRVarAlias || target->element_ <= 0)
            return target;
        target = RVarTable::instance().at(target->element_);
    }
    return nullptr;
}

// Empties the variable, and deletes a held object when this variable owns it and the caller asks
// for that. For numbers and text length_ is left as it was; for an object it goes back to -1.
void RVar::release(bool deleteTrinket)
{
    if (kind_ == kRVarTrinket) {
        OMScriptableObject* held = trinket_;
        bool owned = mark_ == kRVarOwner;
        // The marked state belongs to the hold on this object, not to the variable: once the
        // object is let go, the next one stored is owned again. An alias stays an alias.
        if (mark_ == kRVarMarked)
            mark_ = kRVarOwner;
        trinket_ = nullptr;
        kind_ = kRVarEmpty;
        hasText_ = false;
        text_.clear();
        length_ = -1;
        // The value is gone before the destructor runs: it may fire events
        // whose procedures read this variable again. Other variables that
        // held the object are emptied first, so none keeps it deleted.
        if (owned && deleteTrinket) {
            RVarTable::instance().dropHolders(held);
            delete held;
        }
        return;
    }
    kind_ = kRVarEmpty;
    hasText_ = false;
    text_.clear();
}

// Turns a whole real within two thousand million either way into an integer, which always fits 32
// bits. A previous length of 11 or more keeps it real: the text "5.0" becomes the integer 5, while
// "1.000000000", 11 characters long, stays real.
void RVar::normalise(int32_t previousLength)
{
    if (kind_ != kRVarReal)
        return;
    double r = real_;
    if (r >= -2000000000.0 && r <= 2000000000.0 && r == std::trunc(r) && previousLength < 11) {
        kind_ = kRVarInteger;
        integer_ = int32_t(r);
    }
}

void RVar::storeNumberText(int32_t)
{
    char buffer[64];
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 is written as "0.3". Neither
    // format can come near the 64 bytes, so n is the full length.
    int n = kind_ == kRVarInteger ? std::snprintf(buffer, sizeof buffer, "%ld", long(integer_))
                                  : std::snprintf(buffer, sizeof buffer, "%.15g", real_);
    text_.assign(buffer, size_t(n));
    hasText_ = true;
    length_ = n;
}

// Stores a text, or with a null text obeys length as a command: empty and delete, empty and keep
// the object, or rewrite a number's text. A null text with another length does nothing. With a
// real text a negative length means it is terminated.
void RVar::setText(const char* text, int32_t length)
{
    if (!text) {
        if (length == kRVarEmptyDelete)
            release(true);
        else if (length == kRVarEmptyKeep)
            release(false);
        else if (length == kRVarRefresh && (kind_ == kRVarInteger || kind_ == kRVarReal))
            storeNumberText(length_);
        return;
    }
    // The commands above act on this variable even if it is an alias; a real text goes on to the
    // variable it stands for.
    if (RVar* target = aliasTarget()) {
        target->setText(text, length);
        return;
    }
    // Literals, references, substrings and expressions take their value from their name, so
    // storing into them is ignored.
    if (form_ != kRVarOrdinary)
        return;
    if (length < 0)
        length = int32_t(std::strlen(text));
    // Copied before the release, because text may point into text_ itself, which release() clears.
    std::string copy(text, size_t(length));
    release(true);
    text_ = std::move(copy);
    hasText_ = true;
    length_ = length;
    // The first character alone decides. "12abc" gets the number 12 while text_ keeps all five
    // characters, so it prints as written and calculates as 12.
    if (length > 0 && RVarIsNumberChar(text_[0])) {
        kind_ = kRVarReal;
        real_ = RVarReadNumber(text_.data(), text_.size());
        normalise(length);
    } else {
        kind_ = kRVarText;
    }
}

void RVar::setInteger(int32_t value)
{
    if (RVar* target = aliasTarget()) {
        target->setInteger(value);
        return;
    }
    if (form_ != kRVarOrdinary)
        return;
    release(true);
    kind_ = kRVarInteger;
    integer_ = value;
    // The text is made at once, so getText() can read text_ without formatting.
    storeNumberText(-1);
}

void RVar::setReal(double value)
{
    if (RVar* target = aliasTarget()) {
        target->setReal(value);
        return;
    }
    if (form_ != kRVarOrdinary)
        return;
    // Taken before release(), which resets it for an object. The length of the old text steers
    // normalise(): over a 16-character "3.14159265358979" a stored 2.0 stays real, though its text
    // is "2"; stored once more, it becomes an integer.
    int32_t previous = length_;
    release(true);
    kind_ = kRVarReal;
    // A result that is not a number (infinity minus infinity, infinity
    // times 0) is kept as 0, the whole number it reads as: its text is then
    // a number a script can print, compare and read back.
    real_ = std::isnan(value) ? 0 : value;
    normalise(previous);
    storeNumberText(previous);
}

// Stores an object in this variable or in the one it stands for. An owning variable deletes the
// object when it is given another value, so the caller must not delete it as well.
void RVar::setTrinket(OMScriptableObject* trinket)
{
    if (RVar* target = aliasTarget()) {
        target->setTrinket(trinket);
        return;
    }
    if (form_ != kRVarOrdinary)
        return;
    // Storing the same object again must stop here, or release() would delete the object about to
    // be kept.
    if (kind_ == kRVarTrinket && trinket_ == trinket)
        return;
    release(true);
    if (!trinket)
        return;
    kind_ = kRVarTrinket;
    trinket_ = trinket;
    length_ = 1;
    text_.assign(1, kRVarTrinketChar);
    hasText_ = true;
}

// Copies a value from another variable, after following the source's reference and aliases. An
// object is cloned, aliased or shared according to the marks of both sides; other values travel as
// text.
void RVar::assign(RVar* source)
{
    if (!source || source == this)
        return;
    RVarTable& table = RVarTable::instance();
    if (source->form_ == kRVarReference) {
        source = table.at(table.resolveReference(*source));
        if (!source || source == this)
            return;
    }
    if (RVar* target = source->aliasTarget())
        source = target;
    if (source->kind_ == kRVarTrinket) {
        // Two owners cannot share one object, since both would delete it, so the target gets a
        // clone.
        if (mark_ == kRVarOwner && source->mark_ == kRVarOwner) {
            setTrinket(source->trinket_->clone());
        } else if (mark_ == kRVarAlias) {
            int32_t index = table.indexOf(source);
            // Index 0 cannot be an alias target, because aliasTarget() takes an element_ of 0 or
            // less as none.
            if (index <= 0 || source == this)
                return;
            release(false);
            element_ = index;
        } else {
            setTrinket(source->trinket_);
            // The object stays with its present holder. The mark is set after setTrinket(), whose
            // release() may turn it back to owner.
            mark_ = kRVarMarked;
        }
        return;
    }
    // Numbers are read again from their text, so a third arrives as 0.333333333333333. A source
    // without a value passes on its own name.
    std::string text;
    source->getText(text);
    setText(text);
}

// Finds where the value of any form lies: in this variable, in the one it leads to, or in scratch
// when it has to be made. The result may point to scratch, so the caller keeps that alive while
// reading.
const RVar* RVar::resolve(RVar& scratch) const
{
    switch (form_) {
    case kRVarOrdinary:
        if (const RVar* target = aliasTarget())
            return target;
        return this;
    case kRVarLiteral:
        if (name_.size() == 1 && name_[0] == '?') {
            scratch.length_ = -1;
            scratch.setInteger(std::rand() % 10);
            return &scratch;
        }
        return this;
    case kRVarReference: {
        RVarReadGuard guard(this);
        if (guard.refused()) {
            scratch.setText("", 0);
            return &scratch;
        }
        RVarTable& table = RVarTable::instance();
        const RVar* target = table.at(table.resolveReference(*this));
        return target && target != this ? target->resolve(scratch) : this;
    }
    case kRVarSubstring: {
        // A compiled file can make a substring's parts lead back to it.
        RVarReadGuard guard(this);
        if (guard.refused()) {
            scratch.setText("", 0);
            return &scratch;
        }
        RVarTable& table = RVarTable::instance();
        std::string whole;
        if (const RVar* source = table.at(operands_.size() > 0 ? operands_[0] : -1))
            source->getText(whole);
        const RVar* from = table.at(operands_.size() > 1 ? operands_[1] : -1);
        const RVar* count = table.at(operands_.size() > 2 ? operands_[2] : -1);
        size_t start = 0;
        size_t size = whole.size();
        if (!from && count) {
            // a||c: the last c characters.
            int32_t c = count->integer();
            size_t n = c < 0 ? 0 : std::min(size_t(c), size);
            start = size - n;
            size = n;
        } else {
            int32_t position = from ? from->integer() : 0;
            // Positions count from 1, and 1 or less means the start. For "hello" with position 2
            // and count 3, start is 1 and size 3, giving "ell".
            start = position <= 1 ? 0 : size_t(position) - 1;
            // Without this bound, size - start below would wrap round for a position past the end.
            if (start > size)
                start = size;
            if (count) {
                int32_t c = count->integer();
                size = c < 0 ? 0 : std::min(size_t(c), size - start);
            } else {
                size -= start;
            }
        }
        scratch.length_ = -1;
        scratch.setText(whole.data() + start, int32_t(size));
        return &scratch;
    }
    case kRVarExpression:
    case kRVarBuilding:
        // With a length of -1, a whole result stored through setReal() passes the length test in
        // normalise() and becomes an integer.
        scratch.length_ = -1;
        if (RExpression::evaluate(*this, scratch) != 0) {
            // A failed expression reads as its own source text.
            scratch.release(false);
            scratch.text_ = name_;
            scratch.hasText_ = true;
            scratch.kind_ = kRVarText;
            scratch.length_ = int32_t(name_.size());
        }
        return &scratch;
    }
    return this;
}

// Asking for the kind is a full read: an expression is evaluated and a "?" is drawn for it.
int32_t RVar::valueKind() const
{
    RVar scratch;
    return resolve(scratch)->kind_;
}

// Puts the text in out; an empty variable reads as its own name. For a reference the result is the
// table index of the variable reached, or 0. For a drawn "?" it is minus the text's length, and
// otherwise 0.
int32_t RVar::getText(std::string& out) const
{
    RVar scratch;
    const RVar* v = resolve(scratch);
    if (v->kind_ == kRVarEmpty)
        out = v->name_;
    else
        out = v->text_;
    if (form_ == kRVarReference) {
        RVarTable& table = RVarTable::instance();
        int32_t index = table.indexOf(v);
        return index > 0 ? index : 0;
    }
    if (v == &scratch && form_ == kRVarLiteral)
        return -int32_t(out.size());
    return 0;
}

const char* RVar::getTextPointer(int32_t* length) const
{
    RVar scratch;
    const RVar* v = resolve(scratch);
    const std::string& text = v->kind_ == kRVarEmpty ? v->name_ : v->text_;
    // A stored text is handed out in place and holds until that variable changes. A text in
    // scratch would die with this call, so it moves to one of the two shared buffers.
    if (v != &scratch) {
        if (length)
            *length = int32_t(text.size());
        return text.c_str();
    }
    std::string& buffer = gGenerated[gNextGenerated];
    gNextGenerated ^= 1;
    buffer = text;
    if (length)
        *length = int32_t(buffer.size());
    return buffer.c_str();
}

void RVar::getInteger(int32_t* out) const
{
    RVar scratch;
    const RVar* v = resolve(scratch);
    if (v->kind_ == kRVarInteger) {
        *out = v->integer_;
    } else if (v->kind_ == kRVarReal) {
        // The nearer whole number; a tie goes down.
        double r = v->real_;
        double below = std::floor(r);
        // 2.5 gives 2, 2.6 gives 3 and -2.5 gives -3, as floor makes below -3 and the difference
        // is exactly 0.5.
        double rounded = r - below > 0.5 ? below + 1 : below;
        *out = RVarWholeNumber<int32_t>(rounded);
    } else {
        *out = 0;
    }
}

void RVar::getReal(double* out) const
{
    RVar scratch;
    const RVar* v = resolve(scratch);
    if (v->kind_ == kRVarInteger)
        *out = v->integer_;
    else if (v->kind_ == kRVarReal)
        *out = v->real_;
    else
        *out = 0;
}

// Hands out the object without passing on ownership; other kinds of value give null.
void RVar::getTrinket(OMScriptableObject** out) const
{
    RVar scratch;
    const RVar* v = resolve(scratch);
    *out = v->kind_ == kRVarTrinket ? v->trinket_ : nullptr;
}

void RVar::swapShorts(void* words, size_t count)
{
    uint8_t* p = static_cast<uint8_t*>(words);
    for (size_t i = 0; i < count; ++i, p += 2)
        std::swap(p[0], p[1]);
}

void RVar::swapLongs(void* words, size_t count)
{
    uint8_t* p = static_cast<uint8_t*>(words);
    for (size_t i = 0; i < count; ++i, p += 4) {
        std::swap(p[0], p[3]);
        std::swap(p[1], p[2]);
    }
}

// The shift is done in int, and the cast drops the surplus: 0x1234 becomes 0x123412 and then
// 0x3412.
uint16_t RVar::swapShort(uint16_t word) { return uint16_t(word << 8 | word >> 8); }

// Copies count bytes and moves the caller's cursor past them, so calls in a row read successive
// fields. The caller must have that many bytes left. Sizes other than 2 and 4 keep their byte
// order even with swap set.
void RVar::copyBytes(void* to, const uint8_t*& cursor, size_t count, bool swap)
{
    std::memcpy(to, cursor, count);
    cursor += count;
    if (!swap)
        return;
    if (count == 2)
        swapShorts(to, 1);
    else if (count == 4)
        swapLongs(to, 1);
}
