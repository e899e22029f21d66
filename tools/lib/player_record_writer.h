#pragma once
// Writes player progress records (users\user<N>GP.DAT) for the tests and the
// demo install: a new player's record, changed field by field.
#include "formats/user_info.h"

#include <string>
#include <string_view>

namespace tools {

// A new player's record as the preschool program makes one: every game's
// newAct 1 and zntLevel -1, sound on, everything else 0.
formats::USER_INFO newPlayerRecord();

// Applies one assignment to a record, with the record's field names:
//   NAME=V              a single field, or the first element of an array
//   NAME[I]=V           one element of a one-index array ("level[2]=3")
//   NAME[I][J]=V        one element per game I and level J ("numProb[1][2]=5")
//   NAME=V1,V2,...      consecutive elements from the first (levels fastest)
// Values are decimal and must fit the field. false, with a message, for an
// unknown name, an index outside the field or a bad value.
bool setPlayerRecordField(formats::USER_INFO& record, std::string_view assignment, std::string& error);

// The record's 338 bytes as a host file.
bool writePlayerRecord(const std::string& path, const formats::USER_INFO& record);

} // namespace tools
