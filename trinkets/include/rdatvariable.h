#pragma once
// RDatVariable: one record of a variables file (an RDATA: a name and a value
// of 32 bytes each and the time of the last change). Every change, a refused
// one included, first stamps the record with the current time. Texts longer
// than a record holds are refused by storing the free record's texts.
#include <cstdint>
#include <cstdio>

#include "formats/variables_file.h"

class RDatVariable {
public:
    // A free record ("empty", " ").
    RDatVariable();
    // Value " ".
    explicit RDatVariable(const char* name);
    RDatVariable(const char* name, const char* value);
    // The number as "%d", "%ld" and "%.0f".
    RDatVariable(const char* name, int32_t value);
    RDatVariable(const char* name, long value);
    RDatVariable(const char* name, double value);

    // Back to a free record: zero texts, "empty", " ".
    void clearEntry();
    // Zero text bytes.
    void clearAll();

    // 1; a name of 32 characters or more stores "empty" and gives 0.
    int32_t setName(const char* name);
    // Length n > 0: n raw bytes (at most 32), 1. Length 0: the text, 1; a
    // text of 32 characters or more stores " " and gives 0. Bytes after a
    // text's zero keep what they held.
    int32_t setData(const char* value, int32_t length = 0);
    int32_t setData(int32_t value);
    int32_t setData(long value);
    int32_t setData(double value);
    // setName, then setData only when the name was taken; the last result.
    int32_t setAll(const char* name, const char* value, int32_t length = 0);

    // The texts up to their first zero byte (a text without one is all 32
    // bytes: the views are not terminated then).
    std::string_view getName() const { return formats::recordName(record_); }
    std::string_view getData() const { return formats::recordValue(record_); }
    // Value byte at a position 0 ... 31 (0 outside).
    char getDataAtPos(int32_t position) const;
    // Writes a character at a position 0 ... 30, first making a value
    // shorter than the position 31 characters long (zero bytes become
    // blanks); 0 for a position outside 0 ... 30, the value unchanged.
    int32_t setDataAtPos(char character, int32_t position);

    // The 68 bytes from or to an open file: 1 when all went through.
    int32_t dataRead(std::FILE* file);
    int32_t dataWrite(std::FILE* file) const;

    // The current time as records keep it: signed 32-bit seconds since 1970.
    static int32_t now();

    bool isFree() const { return formats::isFreeRecord(record_); }
    formats::RDATA& record() { return record_; }
    const formats::RDATA& record() const { return record_; }

private:
    void stamp();
    int32_t setDataText(const char* text);

    formats::RDATA record_;
};
