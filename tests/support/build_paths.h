#pragma once

// Paths of the tests' build: the checkout, the build folder and the programs
// the tests start. The build generates, for each test program, a source that
// defines the ones it names (qv_test_paths in tests/CMakeLists.txt), and gives
// this header to every source of the program. The tests' own sources then
// hold no path of one checkout: they compile the same in every clone, and a
// fresh clone hits the compiler cache that another clone filled.
extern const char qvtest_QV_SOURCE_DIR[];
extern const char qvtest_QV_BINARY_DIR[];
extern const char qvtest_QV_STAND_IN[];
extern const char qvtest_QV_PROBE_PLUGIN[];
extern const char qvtest_QV_CHAIN_PROBE[];
extern const char qvtest_QV_SANITIZER_PROBE[];
extern const char qvtest_QV_TALLYPORT[];
extern const char qvtest_QV_TALLYPORT_PLUGINS[];
extern const char qvtest_QV_PROGRAMS_DIR[];
extern const char qvtest_QV_ASSESSMENT[];
extern const char qvtest_QV_EXIT_WORK_PROBE[];

#define QV_SOURCE_DIR qvtest_QV_SOURCE_DIR
#define QV_BINARY_DIR qvtest_QV_BINARY_DIR
#define QV_STAND_IN qvtest_QV_STAND_IN
#define QV_PROBE_PLUGIN qvtest_QV_PROBE_PLUGIN
#define QV_CHAIN_PROBE qvtest_QV_CHAIN_PROBE
#define QV_SANITIZER_PROBE qvtest_QV_SANITIZER_PROBE
#define QV_TALLYPORT qvtest_QV_TALLYPORT
#define QV_TALLYPORT_PLUGINS qvtest_QV_TALLYPORT_PLUGINS
#define QV_PROGRAMS_DIR qvtest_QV_PROGRAMS_DIR
#define QV_ASSESSMENT qvtest_QV_ASSESSMENT
#define QV_EXIT_WORK_PROBE qvtest_QV_EXIT_WORK_PROBE
