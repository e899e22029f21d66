#pragma once
// The selected player's progress record and the progress figures the query
// codes 14 and 17 to 21 answer.
#include "formats/user_info.h"

#include <cstdint>
#include <string>

// The progress record read from this file: all zero, then as many bytes as
// the file holds. The file is only read.
formats::USER_INFO loadProgressBlock(const std::string& fileName);

// Results of the figures: 0 with the figure in out, else 8 (no data: the
// count it rests on is zero) or 9 (not reported for this skill and level).
inline constexpr int32_t kFigureNoData = 8;
inline constexpr int32_t kFigureNotReported = 9;

// s is a skill 0 to 4, l a level 0 to 3.
int32_t zntCurrentLevel(const formats::USER_INFO& block, int s, int32_t* out);
int32_t zntSuccessAtLevel(const formats::USER_INFO& block, int s, int l, int32_t* out);
int32_t zntCompletedAtLevel(const formats::USER_INFO& block, int s, int l, int32_t* out);
int32_t zntSkillSuccess(const formats::USER_INFO& block, int s, int32_t* out);
int32_t zntSkillAttempts(const formats::USER_INFO& block, int s, int32_t* out);
