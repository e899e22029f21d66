# Registers a googletest program's tests with ctest after each build of it
# (cmake/TestSuitesAdd.cmake lists them):
# - every test under its own name, `Suite.Test`, one process each, for
#   `ctest -R Suite.Test` by hand; these carry the label `single`;
# - every test suite as `<program>:<Suite>`, whose tests run in one process:
#   a sanitized program's start and its leak check at exit are paid once per
#   suite instead of once per test. The test command runs these and leaves
#   out the `single` ones (`ctest -LE single`), so every test still runs once.
# A suite whose tests cannot share a process (a library's state or a leak
# report that outlives a test) is named in ONE_PER_PROCESS: its tests are
# then registered one process each, without the label, and no suite entry.
set(QV_TEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/TestSuitesAdd.cmake)

function(qv_discover_test_suites target)
  cmake_parse_arguments(arg "" "" "ENVIRONMENT;ONE_PER_PROCESS" ${ARGN})
  # The variables reach the script as one argument, still a list there.
  string(REPLACE ";" "$<SEMICOLON>" environment "${arg_ENVIRONMENT}")
  set(ctest_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake)
  string(REPLACE ";" "," alone "${arg_ONE_PER_PROCESS}")
  add_custom_command(TARGET ${target} POST_BUILD
    BYPRODUCTS ${ctest_file}
    COMMAND ${CMAKE_COMMAND} -D "PROGRAM=$<TARGET_FILE:${target}>" -D "PROGRAM_NAME=${target}"
            -D "CTEST_FILE=${ctest_file}" -D "WORKING_DIR=${CMAKE_CURRENT_BINARY_DIR}"
            -D "ENVIRONMENT=${environment}" -D "ONE_PER_PROCESS=${alone}"
            -P ${QV_TEST_SUITES_SCRIPT}
    VERBATIM)
  file(WRITE ${include_file}
    "if(EXISTS \"${ctest_file}\")\n"
    "  include(\"${ctest_file}\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
