#pragma once
// A test component library's names (LrnAlpha.lrn, LrnBeta.lrn, LrnStray.lrn),
// defined in a source generated for each (tests/CMakeLists.txt). Hidden, so
// that each library reads its own whatever else is loaded.
__attribute__((visibility("hidden"))) extern const char lrnName[];
__attribute__((visibility("hidden"))) extern const char lrnClass[];
