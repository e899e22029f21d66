// The process-wide table of script variables: creation by name, lookup,
// arrays, the objects variables hold, and the table's iterations.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "omscrptb.h"
#include "rexpr.h"
#include "rvar.h"

namespace {

// Lookup key: the name and the form, since an expression, a reference and
// the element a reference resolves to can share one text.
std::string key(const char* name, size_t length, int32_t form)
{
    std::string k(name, length);
    k.push_back('\0');
    k.push_back(char('0' + form));
    return k;
}

// Nothing after from counts as no digits, so a name that ends in a point is not an array element.
bool allDigits(const std::string& s, size_t from)
{
    if (from >= s.size())
        return false;
    for (size_t i = from; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9')
            return false;
    return true;
}

// Chooses the form from the spelling alone, and the order of the tests matters. A separator wins
// over everything, so "a.b|2|3" is a substring whose parts are classified later. Literals come
// before the search for a point, so 1.5 and 'a.b' are not taken for array elements.
int32_t formByName(const char* name, size_t length)
{
    if (std::memchr(name, '|', length))
        return kRVarSubstring;
    if (length == 0)
        return kRVarOrdinary;
    char c = name[0];
    if (RVarIsNumberChar(c) || c == '"' || c == '\'' || c == '?')
        return kRVarLiteral;
    const char* point = static_cast<const char*>(std::memchr(name, '.', length));
    if (!point)
        return kRVarOrdinary;
    // a.1.2 is an element; a.i (any part not starting with a number
    // character) is a reference resolved at run time.
    const char* end = name + length;
    for (const char* p = point; p < end; ++p)
        if (*p == '.' && (p + 1 == end || !RVarIsNumberChar(p[1])))
            return kRVarReference;
    return kRVarOrdinary;
}

} // namespace

RVarTable& RVarTable::instance()
{
    // Leaked on purpose: the variables and the objects they own live as long
    // as the program, and owned objects' destructors look variables up.
    static RVarTable& table = *new RVarTable();
    return table;
}

// Creates the built-in variables. They must come first in an empty table, since create() hands out
// indexes in order and other code counts on RECEIVER at 1. After clear() it can run again.
void RVarTable::init()
{
    if (initialised_)
        return;
    initialised_ = true;
    int32_t system = create("SYSTEM", kRVarOrdinary, "WIN");
    // Variables that are not owners are left out by nextVariable(), so this mark keeps SYSTEM out
    // of the listing.
    at(system)->mark_ = kRVarMarked;
    // RECEIVER is an alias that stands for nothing yet: it holds what it is
    // given itself and never owns it.
    int32_t receiver = create("RECEIVER", kRVarOrdinary, nullptr);
    at(receiver)->mark_ = kRVarAlias;
    create("RESULT", kRVarOrdinary, nullptr);
}

// Empties the table in stages: the list is taken out, holders let go of their objects, the
// variables are deleted, and the owned objects go last. The built-in variables are gone too until
// init() runs again.
void RVarTable::clear()
{
    // The table is empty before any variable is deleted: an owned object's
    // destructor may look variables up.
    std::vector<RVar*> old;
    old.swap(vars_);
    byName_.clear();
    expressions_.clear();
    arrays_.clear();
    initialised_ = false;
    procedurePosition_ = variablePosition_ = 0;
    iterationTrinket_ = nullptr;
    elementBase_.clear();
    // Every holder lets go first; each owned object is deleted once.
    std::vector<OMScriptableObject*> owned;
    for (RVar* v : old) {
        if (v->kind_ != kRVarTrinket)
            continue;
        // Two owners of the same object must not lead to two deletes, hence the search.
        if (v->mark_ == kRVarOwner && std::find(owned.begin(), owned.end(), v->trinket_) == owned.end())
            owned.push_back(v->trinket_);
        // Once emptied without deleting, the variable's own destructor finds no object left to
        // delete.
        v->release(false);
    }
    for (RVar* v : old)
        delete v;
    for (OMScriptableObject* t : owned)
        delete t;
}

// Looks the name up under each form and among the expressions, and returns the lowest index, that
// is the oldest variable with that text, or -1. A negative length means the name is terminated.
int32_t RVarTable::find(const char* name, int32_t length) const
{
    size_t n = length < 0 ? std::strlen(name) : size_t(length);
    int32_t found = -1;
    for (int32_t form = kRVarOrdinary; form <= kRVarSubstring; ++form) {
        auto it = byName_.find(key(name, n, form));
        if (it != byName_.end() && (found < 0 || it->second < found))
            found = it->second;
    }
    // Expressions have their own map, keyed by the bare text, so "a" as an expression and "a" as a
    // variable can exist side by side.
    auto it = expressions_.find(std::string(name, n));
    if (it != expressions_.end() && (found < 0 || it->second < found))
        found = it->second;
    return found;
}

// Returns the position of this very variable, not of one with the same name. A variable outside
// the table, such as the scratch of a read, gives -1.
int32_t RVarTable::indexOf(const RVar* variable) const
{
    if (!variable)
        return -1;
    // Most lookups are of a variable found by name: try that first.
    int32_t byName = find(variable->name_);
    // find() may return an older variable of another form with the same text; the slow search
    // below settles that case.
    if (byName >= 0 && vars_[size_t(byName)] == variable)
        return byName;
    auto it = std::find(vars_.begin(), vars_.end(), variable);
    return it == vars_.end() ? -1 : int32_t(it - vars_.begin());
}

// Finds or creates the variable whose form follows from its spelling. The initial text is used for
// a new variable only; an existing one keeps its value. Returns -1 when the table is full.
int32_t RVarTable::add(const char* name, int32_t length, const char* initialText)
{
    size_t n = length < 0 ? std::strlen(name) : size_t(length);
    int32_t form = formByName(name, n);
    auto it = byName_.find(key(name, n, form));
    if (it != byName_.end())
        return it->second;
    return create(std::string(name, n), form, initialText);
}

// Like add(), but the caller names the form. That is needed where the spelling misleads: a text
// such as "a" may be wanted as an expression, and a resolved element as an ordinary variable.
int32_t RVarTable::findOrAdd(const char* name, int32_t length, int32_t form)
{
    size_t n = length < 0 ? std::strlen(name) : size_t(length);
    if (form == kRVarExpression || form == kRVarBuilding) {
        auto it = expressions_.find(std::string(name, n));
        if (it != expressions_.end())
            return it->second;
        return create(std::string(name, n), kRVarExpression, nullptr);
    }
    auto it = byName_.find(key(name, n, form));
    if (it != byName_.end())
        return it->second;
    return create(std::string(name, n), form, nullptr);
}

// Takes over a variable built elsewhere and deletes it if the table is full, so the caller must
// not use it after a result of -1. Its operands are not set up here, unlike in create().
int32_t RVarTable::append(RVar* variable)
{
    if (full()) {
        delete variable;
        return -1;
    }
    int32_t index = count();
    if (vars_.capacity() == vars_.size())
        vars_.reserve(vars_.size() + kGrowBy);
    // emplace leaves an existing entry alone, so of two variables with one name and form the
    // earlier is the one found by name.
    vars_.push_back(variable);
    if (variable->form_ == kRVarExpression)
        expressions_.emplace(variable->name_, index);
    else
        byName_.emplace(key(variable->name_.data(), variable->name_.size(), variable->form_), index);
    if (variable->form_ == kRVarOrdinary)
        noteElement(variable->name_, index);
    return index;
}

// Appends a new variable without looking for an existing one, so callers search first. Returns its
// index, or -1 when the table is full.
int32_t RVarTable::create(const std::string& name, int32_t form, const char* initialText)
{
    if (full())
        return -1;
    // An expression counts as being built until setUpForm() has compiled it.
    RVar* v = new RVar(name, form == kRVarExpression ? kRVarBuilding : form);
    int32_t index = count();
    if (vars_.capacity() == vars_.size())
        vars_.reserve(vars_.size() + kGrowBy);
    vars_.push_back(v);
    if (form == kRVarExpression)
        expressions_.emplace(name, index);
    else
        byName_.emplace(key(name.data(), name.size(), form), index);
    // Runs after the variable is entered, because it may add the parts, which take the indexes
    // that follow. With 10 variables in the table, "a.i" becomes number 10 and a new "i" number
    // 11.
    setUpForm(*v, index);
    if (form == kRVarOrdinary) {
        // Elements can exist before their array. If "a.3" was made at index 7, a later "a" starts
        // with element_ 7 and highest_ 3.
        auto array = arrays_.find(name);
        if (array != arrays_.end()) {
            v->element_ = array->second.first;
            v->highest_ = array->second.second;
        }
        noteElement(name, index);
        if (initialText)
            v->setText(initialText);
    }
    return index;
}

// Fills in what the form needs: a literal gets its value, a reference or substring the indexes of
// its parts, an expression its compiled code. Parts are entered through add(), which can come back
// here for a part that is compound itself.
void RVarTable::setUpForm(RVar& v, int32_t index)
{
    const std::string& name = v.name_;
    switch (v.form_) {
    case kRVarLiteral: {
        char c = name[0];
        if (c == '"' || c == '\'') {
            // Drops the first and last character, so 'ab' in quotes becomes ab. A lone quote is
            // too short for that and gives an empty text.
            v.text_ = name.size() >= 2 ? name.substr(1, name.size() - 2) : std::string();
            v.kind_ = kRVarText;
        } else if (name == "?") {
            // Drawn afresh at every read.
            v.text_ = name;
            v.kind_ = kRVarInteger;
        } else if (RVarIsNumberChar(c)) {
            v.text_ = name;
            v.kind_ = kRVarReal;
            v.real_ = RVarReadNumber(name.data(), name.size());
            v.normalise(int32_t(name.size()));
        } else {
            v.text_ = name;
            v.kind_ = kRVarText;
        }
        v.hasText_ = true;
        v.length_ = int32_t(v.text_.size());
        break;
    }
    case kRVarReference: {
        // The parts after the first point name variables.
        std::vector<int16_t> parts;
        size_t start = name.find('.') + 1;
        for (;;) {
            size_t end = name.find('.', start);
            size_t len = (end == std::string::npos ? name.size() : end) - start;
            // A part that is a number becomes a literal variable, so "a.1.i" has the operands "1"
            // and "i", and resolveReference() can read both alike.
            parts.push_back(int16_t(add(name.data() + start, int32_t(len))));
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        RVar* self = at(index);
        self->operands_ = std::move(parts);
        self->length_ = int32_t(self->operands_.size());
        break;
    }
    case kRVarSubstring: {
        // The value -1 stands for a part left out; resolve() uses it to tell a||c from a|b|c.
        std::vector<int16_t> parts(3, int16_t(-1));
        size_t start = 0;
        int32_t separators = 0;
        // Splits at the separators into at most three parts. "a||2" gives the operands a, -1 and
        // 2, with length_ 2 for the two separators.
        for (int part = 0; part < 3; ++part) {
            size_t end = name.find('|', start);
            size_t len = (end == std::string::npos ? name.size() : end) - start;
            if (len > 0)
                parts[size_t(part)] = int16_t(add(name.data() + start, int32_t(len)));
            if (end == std::string::npos)
                break;
            ++separators;
            start = end + 1;
        }
        RVar* self = at(index);
        self->operands_ = std::move(parts);
        self->length_ = separators;
        break;
    }
    case kRVarBuilding: {
        std::string code;
        std::vector<int16_t> operands;
        int32_t error = RExpression::compile(name.data(), name.size(), code, operands);
        RVar* self = at(index);
        self->form_ = kRVarExpression;
        // After a failed compile text_ stays empty, while the operands found so far are kept.
        if (error == 0) {
            self->text_ = std::move(code);
            self->hasText_ = true;
        }
        self->operands_ = std::move(operands);
        self->length_ = int32_t(self->operands_.size());
        break;
    }
    default:
        break;
    }
}

// Records an array element under its base name. "a.1.5" at index 12 belongs to the base "a.1": the
// entry keeps the first element made, here 12, and the highest number, here 5. Names without a
// whole number after the last point are passed over.
void RVarTable::noteElement(const std::string& name, int32_t index)
{
    size_t point = name.rfind('.');
    if (point == std::string::npos || point == 0 || !allDigits(name, point + 1))
        return;
    // Element numbers are whole numbers of 32 bits: a longer one names a
    // plain variable.
    int64_t wide = 0;
    // Stops at the first value beyond 32 bits, so even a very long row of digits cannot overflow
    // the 64-bit sum.
    for (size_t i = point + 1; i < name.size() && wide <= INT32_MAX; ++i)
        wide = wide * 10 + (name[i] - '0');
    if (wide > INT32_MAX)
        return;
    int32_t number = int32_t(wide);
    std::string base = name.substr(0, point);
    auto& entry = arrays_[base];
    // 0 means that no element has been noted yet, which works because index 0 belongs to SYSTEM.
    if (entry.first == 0)
        entry.first = index;
    entry.second = std::max(entry.second, number);
    // The base need not exist yet; create() then copies the entry when it is made.
    auto it = byName_.find(key(base.data(), base.size(), kRVarOrdinary));
    if (it != byName_.end()) {
        RVar* b = at(it->second);
        b->element_ = entry.first;
        b->highest_ = entry.second;
    }
}

// Adds the element one above the highest number, without filling gaps: after elements 1 and 5
// comes 6. A base index that is not in the table gives -1.
int32_t RVarTable::newElement(int32_t base)
{
    RVar* b = at(base);
    if (!b)
        return -1;
    // Counted in 64 bits: the highest number may be the largest of 32.
    std::string name = b->name_ + "." + std::to_string(int64_t(b->highest_) + 1);
    return findOrAdd(name.data(), int32_t(name.size()), kRVarOrdinary);
}

// Builds the element's name from the current values of the parts and returns its index: with i at
// 3, "a.i" leads to "a.3". An element not met before is created, so even reading through a
// reference can make the table grow.
int32_t RVarTable::resolveReference(const RVar& reference)
{
    if (reference.form_ != kRVarReference)
        return -1;
    std::string name = reference.name_.substr(0, reference.name_.find('.'));
    std::string part;
    for (int16_t operand : reference.operands_) {
        name.push_back('.');
        if (RVar* v = at(operand)) {
            // A reference that names itself as a part would recurse here; longer circles are
            // stopped by the read guard in resolve().
            if (v == &reference)
                return -1;
            v->getText(part);
            name += part;
        }
    }
    // The form is given outright, since the built name can look like a reference again: an unset i
    // reads as "i", which gives the ordinary variable "a.i".
    return findOrAdd(name.data(), int32_t(name.size()), kRVarOrdinary);
}

// Finds the object a name leads to, through a reference and then through aliases, or null. With
// mark set an owning variable gives up ownership, and releasing it later no longer deletes the
// object.
OMScriptableObject* RVarTable::findTrinket(const char* name, bool mark)
{
    if (!name)
        return nullptr;
    RVar* v = at(find(name));
    if (!v)
        return nullptr;
    if (v->form_ == kRVarReference)
        v = at(resolveReference(*v));
    if (RVar* target = v ? v->aliasTarget() : nullptr)
        v = target;
    if (!v || v->kind_ != kRVarTrinket)
        return nullptr;
    if (mark && v->mark_ == kRVarOwner)
        v->mark_ = kRVarMarked;
    return v->trinket_;
}

const char* RVarTable::nameOfTrinket(const OMScriptableObject* trinket) const
{
    for (RVar* v : vars_)
        if (v->owns(trinket))
            return v->name_.c_str();
    return nullptr;
}

// Empties every variable that holds the object, then deletes it if the caller asks and one of them
// was the owner. Returns whether the first holder in table order was something other than an
// alias; with no holder the result is false.
bool RVarTable::forgetTrinket(OMScriptableObject* trinket, bool deleteIt)
{
    if (!trinket)
        return false;
    bool first = true;
    bool firstNotAlias = false;
    // The owner may come after other holders (RECEIVER, index 1, holds the
    // receiver of the running handler directly): it decides wherever it is.
    bool owned = false;
    for (RVar* v : vars_) {
        if (!v->holds(trinket))
            continue;
        if (first) {
            first = false;
            firstNotAlias = v->mark_ != kRVarAlias;
        }
        // Must be read before release(), which turns a marked variable back into an owner and
        // would make a mere holder look like one.
        owned = owned || v->mark_ == kRVarOwner;
        v->release(false);
    }
    // Every holder is empty before the destructor can run scripts.
    if (deleteIt && owned)
        delete trinket;
    return firstNotAlias;
}

// Empties the holders without deleting the object. RVar::release() calls it just before it deletes
// an owned object.
void RVarTable::dropHolders(const OMScriptableObject* trinket)
{
    for (RVar* v : vars_)
        if (v->holds(trinket))
            v->release(false);
}

// Empties the variables that own objects. Without deleteThem the objects stay alive, and marked
// and alias holders keep them; with it they are deleted after all their holders have let go.
void RVarTable::clearTrinketHolders(bool deleteThem)
{
    std::vector<OMScriptableObject*> owned;
    for (RVar* v : vars_) {
        if (v->kind_ != kRVarTrinket || v->mark_ != kRVarOwner)
            continue;
        if (std::find(owned.begin(), owned.end(), v->trinket_) == owned.end())
            owned.push_back(v->trinket_);
        v->release(false);
    }
    if (!deleteThem)
        return;
    // Every other holder of an object that goes is emptied too, marked
    // ones and RECEIVER, so that none reads it once it is deleted.
    for (OMScriptableObject* t : owned)
        dropHolders(t);
    for (OMScriptableObject* t : owned)
        delete t;
}

void RVarTable::setTrinket(const char* name, OMScriptableObject* trinket)
{
    // add() gives -1 when the table is full; at() then finds no variable and nothing is stored.
    if (RVar* v = at(add(name)))
        v->setTrinket(trinket);
}

void RVarTable::addTrinketElement(const char* name, OMScriptableObject* trinket)
{
    if (RVar* v = at(newElement(add(name))))
        v->setTrinket(trinket);
}

const char* RVarTable::firstProcedure()
{
    procedurePosition_ = 0;
    return nextProcedure();
}

// Goes on from the stored position to the next variable whose text begins with '+', which is what
// marks a procedure. The position belongs to the table, so a second listing started meanwhile
// disturbs the first. Variables added during the listing are still reached, as count() is read
// again at each step.
const char* RVarTable::nextProcedure()
{
    while (procedurePosition_ < count()) {
        RVar* v = vars_[size_t(procedurePosition_++)];
        if (v->hasText_ && v->kind_ != kRVarTrinket && !v->text_.empty() && v->text_[0] == '+')
            return v->name_.c_str();
    }
    return nullptr;
}

// Starts at RESULT, past the built-in variables before it. A negative kind lists all kinds.
const char* RVarTable::firstVariable(int32_t kind)
{
    variablePosition_ = kResult;
    variableKind_ = kind;
    return nextVariable();
}

// Returns the next ordinary variable that owns its value and has a text, leaving out procedures.
// For an object iterationTrinket_ is set along with the name; for other kinds and at the end it is
// null.
const char* RVarTable::nextVariable()
{
    while (variablePosition_ < count()) {
        RVar* v = vars_[size_t(variablePosition_++)];
        if (v->form_ != kRVarOrdinary || v->mark_ != kRVarOwner || !v->hasText_)
            continue;
        if (!v->text_.empty() && v->text_[0] == '+' && v->kind_ != kRVarTrinket)
            continue;
        if (variableKind_ >= 0 && v->kind_ != variableKind_)
            continue;
        iterationTrinket_ = v->kind_ == kRVarTrinket ? v->trinket_ : nullptr;
        return v->name_.c_str();
    }
    iterationTrinket_ = nullptr;
    return nullptr;
}

const char* RVarTable::firstElement(const char* name)
{
    elementBase_ = name ? name : "";
    elementNumber_ = 0;
    return nextElement();
}

// Counts up to the highest number noted and skips the gaps: with elements 1 and 4 it returns 1,
// then finds no 2 or 3 and returns 4. Counting begins at 1, so an element 0 is not listed. The
// array is looked up afresh at each call, so elements added higher up meanwhile are included.
const char* RVarTable::nextElement()
{
    auto array = arrays_.find(elementBase_);
    if (array == arrays_.end())
        return nullptr;
    while (elementNumber_ < array->second.second) {
        std::string name = elementBase_ + "." + std::to_string(++elementNumber_);
        auto it = byName_.find(key(name.data(), name.size(), kRVarOrdinary));
        if (it != byName_.end())
            return vars_[size_t(it->second)]->name_.c_str();
    }
    return nullptr;
}
