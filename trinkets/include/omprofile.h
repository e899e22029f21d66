#pragma once
// TEMPORARY STUB
class OMProgramProfile { public: enum Kind { kCreative, kAssessment, kReporter }; static Kind current() { return sCurrent; } static void set(Kind k) { sCurrent = k; } static inline Kind sCurrent = kCreative; };
