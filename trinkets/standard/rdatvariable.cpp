/*
 * Fills and edits one record made of a name text, a value text and a time stamp. The constructors
 * that take a name blank the record first and then go through setName and setData, so a name that
 * does not fit leaves the value blank. Numbers are turned into text and reach the same setter as
 * strings. The setters stamp the record before they check their input, so a refused change renews
 * the time as well. dataRead and dataWrite move the three fields in one fixed order.
 */
#include "rdatvariable.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/system/wall_clock.h"

namespace {

constexpr size_t kTextSize = formats::kVariableTextSize;

// A number's text as the record would store it; formatted into a buffer
// large enough for any double, so the length rule decides, not the buffer.
template <class Number>
int32_t setNumber(RDatVariable& variable, const char* pattern, Number value)
{
    // The largest double prints as 309 digits with "%.0f", so 400 bytes also leave room for a sign
    // and the ending zero.
    char text[400];
    std::snprintf(text, sizeof text, pattern, value);
    return variable.setData(text, 0);
}

} // namespace

RDatVariable::RDatVariable()
{
    clearEntry();
}

RDatVariable::RDatVariable(const char* name)
{
    clearAll();
    setAll(name, " ");
}

RDatVariable::RDatVariable(const char* name, const char* value)
{
    clearAll();
    setAll(name, value);
}

RDatVariable::RDatVariable(const char* name, int32_t value)
{
    clearAll();
    if (setName(name))
        setData(value);
}

RDatVariable::RDatVariable(const char* name, long value)
{
    clearAll();
    if (setName(name))
        setData(value);
}

RDatVariable::RDatVariable(const char* name, double value)
{
    clearAll();
    if (setName(name))
        setData(value);
}

int32_t RDatVariable::now()
{
    return int32_t(host::wallTime());
}

void RDatVariable::stamp()
{
    record_.timeStamp = now();
}

void RDatVariable::clearEntry()
{
    formats::resetRecord(record_, now());
}

void RDatVariable::clearAll()
{
    stamp();
    std::memset(record_.variable, 0, kTextSize);
    std::memset(record_.data, 0, kTextSize);
}

// Returns 1 when the name fits together with its ending zero. A longer one is not cut: the
// free-variable name is written in its place and the result is 0. Null counts as the empty name,
// which is accepted.
int32_t RDatVariable::setName(const char* name)
{
    stamp();
    if (!name)
        name = "";
    const size_t length = std::strlen(name);
    if (length >= kTextSize) {
        std::memcpy(record_.variable, formats::kFreeVariableName.data(), formats::kFreeVariableName.size());
        record_.variable[formats::kFreeVariableName.size()] = '\0';
        return 0;
    }
    std::memcpy(record_.variable, name, length + 1);
    return 1;
}

// A text that does not fit is not cut; the value becomes a single blank and the result is 0.
int32_t RDatVariable::setDataText(const char* text)
{
    const size_t length = std::strlen(text);
    if (length >= kTextSize) {
        std::memcpy(record_.data, " ", 2);
        return 0;
    }
    std::memcpy(record_.data, text, length + 1);
    return 1;
}

// A positive length copies that many raw bytes, at most kTextSize, and adds no ending zero. Zero
// or a negative length means that value is a zero-ended text, which setDataText checks.
int32_t RDatVariable::setData(const char* value, int32_t length)
{
    stamp();
    if (!value)
        value = "";
    if (length > 0) {
        std::memcpy(record_.data, value, std::min<size_t>(size_t(length), kTextSize));
        return 1;
    }
    return setDataText(value);
}

int32_t RDatVariable::setData(int32_t value)
{
    return setNumber(*this, "%d", value);
}

int32_t RDatVariable::setData(long value)
{
    return setNumber(*this, "%ld", value);
}

int32_t RDatVariable::setData(double value)
{
    // A real that is not a number is stored as the whole number 0.
    return setNumber(*this, "%.0f", std::isnan(value) ? 0.0 : value);
}

// A refused name returns 0 at once and leaves the value untouched.
int32_t RDatVariable::setAll(const char* name, const char* value, int32_t length)
{
    const int32_t named = setName(name);
    return named ? setData(value, length) : named;
}

char RDatVariable::getDataAtPos(int32_t position) const
{
    return position >= 0 && position < int32_t(kTextSize) ? record_.data[position] : '\0';
}

int32_t RDatVariable::setDataAtPos(char character, int32_t position)
{
    stamp();
    // The last byte is kept for the ending zero, so with 32 bytes position 30 is the highest that
    // can be set.
    if (position < 0 || position > int32_t(kTextSize) - 2)
        return 0;
    if (getData().size() < size_t(position)) {
        // Pads the value with blanks to 31 characters, so the character
        // lands inside the text.
        std::replace(record_.data, record_.data + kTextSize, '\0', ' ');
        record_.data[kTextSize - 1] = '\0';
    }
    record_.data[position] = character;
    return 1;
}

// Fields are read in the order dataWrite writes them. A short read returns 0, but the fields read
// before it have already been replaced.
int32_t RDatVariable::dataRead(std::FILE* file)
{
    const bool ok = std::fread(record_.variable, kTextSize, 1, file) == 1 &&
                    std::fread(record_.data, kTextSize, 1, file) == 1 &&
                    std::fread(&record_.timeStamp, sizeof record_.timeStamp, 1, file) == 1;
    return ok ? 1 : 0;
}

int32_t RDatVariable::dataWrite(std::FILE* file) const
{
    const bool ok = std::fwrite(record_.variable, kTextSize, 1, file) == 1 &&
                    std::fwrite(record_.data, kTextSize, 1, file) == 1 &&
                    std::fwrite(&record_.timeStamp, sizeof record_.timeStamp, 1, file) == 1;
    return ok ? 1 : 0;
}
