# Engine programs (the programs on the engine, their tests and tools) export
# the engine's symbols, so that a component library ("*.lrn") loaded while the
# program runs registers its classes into the program's own registry. The
# engine reaches them as object libraries, so every engine symbol is there.
function(qv_engine_program target)
  set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
endfunction()

# A component library: NAME.lrn, built without the engine; its undefined
# engine symbols resolve against the program that loads it. Without unique
# symbols the system really unloads it when it is freed.
function(qv_component_library name)
  add_library(${name} MODULE ${ARGN})
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".lrn")
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/ompp/include
                                             ${CMAKE_SOURCE_DIR}/trinkets/include)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${name} PRIVATE -fno-gnu-unique)
  endif()
endfunction()
