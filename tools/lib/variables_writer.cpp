/*
 * Checks named values and copies them into consecutive records of a variables file, then turns it
 * into bytes. The output is assigned only after each record has passed, so a refused record leaves
 * the caller's bytes as they were.
 */
#include "tools/lib/variables_writer.h"

#include <cstring>

namespace tools {

bool writeVariables(const std::vector<VariableRecord>& records, int32_t slots, std::vector<uint8_t>& out,
                    std::string& error, int32_t timeStamp)
{
    // The sign is tested first: a negative count cast to size_t would become huge and let any
    // number of records through.
    if (slots < 0 || slots > formats::kMaxVariablesCapacity || records.size() > size_t(slots)) {
        error = "more records than the file's " + std::to_string(slots) + " slots";
        return false;
    }
    formats::VariablesFile file(slots, timeStamp);
    for (size_t i = 0; i < records.size(); ++i) {
        const VariableRecord& r = records[i];
        // Strictly below the text size, so a name keeps at least one zero after it; a value may
        // use all 32 bytes.
        if (r.name.empty() || r.name.size() >= size_t(formats::kVariableTextSize) ||
            r.name.find('\0') != std::string::npos || r.name == formats::kFreeVariableName) {
            error = "the name '" + r.name + "' is not 1 to 31 characters, or is the free record's";
            return false;
        }
        if (r.value.size() > size_t(formats::kVariableTextSize)) {
            error = "the value of " + r.name + " passes 32 bytes";
            return false;
        }
        formats::RDATA& record = file.record(int32_t(i));
        std::memset(record.variable, 0, sizeof record.variable);
        std::memset(record.data, 0, sizeof record.data);
        std::memcpy(record.variable, r.name.data(), r.name.size());
        std::memcpy(record.data, r.value.data(), r.value.size());
        record.timeStamp = timeStamp;
    }
    file.setUsedCount(int32_t(records.size()));
    out = file.toBytes();
    return true;
}

} // namespace tools
