# The program folder: every deliverable of the suite (QV, QVPW32, Assessment,
# Creative, tallyport, each with its <program>.rsc, and QVPW.pol) is built
# into <build>/programs/, where program starts find them (host setting
# "programs"; host/system/program_start.h).
#
#   qv_suite_program(<target>)
#
# Call it before qv_program_resources, which writes the container beside
# the target's file. A program executable also takes the ending signals
# before anything else it does (host/system/signals_first.cpp).
set(QV_PROGRAMS_DIR ${CMAKE_BINARY_DIR}/programs CACHE INTERNAL "")

function(qv_suite_program target)
  if(TARGET ${target}_resources)
    message(FATAL_ERROR "qv_suite_program(${target}) must come before qv_program_resources(${target})")
  endif()
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${QV_PROGRAMS_DIR}
    LIBRARY_OUTPUT_DIRECTORY ${QV_PROGRAMS_DIR})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_link_libraries(${target} PRIVATE qvhost_signals_first)
  endif()
endfunction()
