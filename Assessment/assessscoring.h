#pragma once
// The game's scoring: each activity's recommended level from its skills'
// results, written into the results file.
#include <cstdint>

namespace formats {
class Descriptor;
struct DescriptorActivity;
} // namespace formats

// An activity of two or more skills: 3 when more than 75 percent of all its
// skills (played or not) have result 3, else 2 when more than 75 percent
// have 2 or 3, else 1.
int32_t scoreActivity(const formats::DescriptorActivity& activity);

// Begins the results, then for activity numbers 1 to 29 that the descriptor
// has: the level (its one skill's result, or scoreActivity) into the
// activity's level word and the results file; ends the results.
void writeAssessmentResults(formats::Descriptor& descriptor);
