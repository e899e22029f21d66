# Run after a googletest program is built (cmake/TestSuites.cmake): lists its
# tests and writes CTEST_FILE, which adds them to ctest one by one (label
# `single`) and suite by suite.
#   PROGRAM, PROGRAM_NAME, CTEST_FILE, WORKING_DIR
#   ENVIRONMENT      NAME=VALUE entries (a list) for every test
#   ONE_PER_PROCESS  suites, separated by commas, whose tests run alone
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKING_DIR}" TIMEOUT 60
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${rc}):\n${listing}${errors}")
endif()
string(REPLACE "," ";" alone "${ONE_PER_PROCESS}")

# Names are identifiers, '/' and digits; the comments after '#' (parameter
# values) may hold anything, so list separators and brackets go first.
string(REGEX REPLACE "[][;\\\\]" "_" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")

set(script "")
set(suite "")
set(count 0)
# A run whose every test was skipped (GTEST_SKIP: no root, no display) is
# reported skipped, not passed; one with a test passed or failed is not.
macro(set_all_skipped tests)
  if(${tests} EQUAL 1)
    set(skipped "1 test")
  else()
    set(skipped "${tests} tests")
  endif()
  set(all_skipped "SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\] ${skipped}, listed below]==]")
endmacro()
macro(add_suite_entry)
  if(suite AND count GREATER 0 AND NOT suite IN_LIST alone)
    set(name "${PROGRAM_NAME}:${suite}")
    set_all_skipped(${count})
    string(APPEND script
      "add_test([==[${name}]==] \"${PROGRAM}\" [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY \"${WORKING_DIR}\""
      " ENVIRONMENT [==[${ENVIRONMENT}]==] COST ${count} TIMEOUT 900 ${all_skipped})\n")
  endif()
endmacro()
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #]+)\\.( .*)?$")
    add_suite_entry()
    set(suite "${CMAKE_MATCH_1}")
    set(count 0)
  elseif(line MATCHES "^  ([^ #]+)" AND suite)
    set(test "${suite}.${CMAKE_MATCH_1}")
    set_all_skipped(1)
    set(properties "WORKING_DIRECTORY \"${WORKING_DIR}\" ENVIRONMENT [==[${ENVIRONMENT}]==] ${all_skipped}")
    if(NOT suite IN_LIST alone)
      string(APPEND properties " LABELS single")
    endif()
    if(test MATCHES "(^|[./])DISABLED_")
      string(APPEND properties " DISABLED TRUE")
    else()
      math(EXPR count "${count} + 1")
    endif()
    string(APPEND script
      "add_test([==[${test}]==] \"${PROGRAM}\" [==[--gtest_filter=${test}]==] --gtest_also_run_disabled_tests)\n"
      "set_tests_properties([==[${test}]==] PROPERTIES ${properties})\n")
  endif()
endforeach()
add_suite_entry()
file(WRITE "${CTEST_FILE}" "${script}")
