# Program resources: each program's resource container, <program>.rsc beside
# its executable, built by the container writer (qvrc) from a readable source
# in the repository. The engine reads the program's DIALOG, CURSOR, BITMAP,
# MENU and ICON resources and its version information from it.
#
# The source lists one resource per line; empty lines and lines starting with
# "#" are skipped:
#
#   TYPE:ID=FILE          the bytes of FILE (relative to the source's folder)
#   TYPE:ID="TEXT"        inline text, with the escapes \n \r \t \" \\;
#                         no terminating zero is added
#   version NAME=VALUE    one string of the version information
#   include SOURCE        the lines of another source (relative to this
#                         source's folder), whose files are relative to its
#                         own folder
#
# A DIALOG resource from a file ending in ".dlg" is a readable dialog
# description, turned into the template by qvdlg
# (tools/lib/dialog_description.h); an ASEQ resource from a file ending in
# ".anim" is a readable animation description, turned into the block by
# qvaseq write (tools/lib/aseq_writer.h).
#
# TYPE is a standard name (DIALOG, CURSOR, BITMAP, MENU, ICON, RCDATA ...) or
# any other name, blanks kept ("snd :3=click.snd"); ID is a number from 1 to
# 32767, or a name for a named resource. The version lines together make the
# resource VERSION 1: one "NAME=VALUE" line per string. ProductName and
# ProductVersion name the program's window class.
#
#   qv_program_resources(<target> <source>)
#
# This file is also the build step itself, run as "cmake -P" with
# QV_RES_SOURCE, QV_RES_OUTPUT, QV_RES_WORK, QV_RES_QVRC, QV_RES_QVDLG and
# QV_RES_QVASEQ set.

if(NOT CMAKE_SCRIPT_MODE_FILE)
  set(QV_PROGRAM_RESOURCES_SCRIPT ${CMAKE_CURRENT_LIST_FILE} CACHE INTERNAL "")

  # The data files a source names and the sources it takes in, its own
  # included, each path normalised ("a/../b" as "b"): a file named under two
  # spellings would be two outputs of one file to Ninja.
  function(qv_res_source_files source files_out sources_out)
    get_filename_component(folder ${source} DIRECTORY)
    set(files)
    set(sources ${source})
    file(STRINGS ${source} lines)
    foreach(line IN LISTS lines)
      if(line MATCHES "^[ \t]*version[ \t]")
        continue()
      endif()
      if(line MATCHES "^[ \t]*include[ \t]+(.+)$")
        string(STRIP "${CMAKE_MATCH_1}" included)
        if(NOT IS_ABSOLUTE "${included}")
          set(included ${folder}/${included})
        endif()
        cmake_path(NORMAL_PATH included)
        qv_res_source_files(${included} more_files more_sources)
        list(APPEND files ${more_files})
        list(APPEND sources ${more_sources})
      elseif(line MATCHES "^[ \t]*[^#:][^:]*:[^=]+=([^\"].*)$")
        string(STRIP "${CMAKE_MATCH_1}" file)
        if(NOT IS_ABSOLUTE "${file}")
          set(file ${folder}/${file})
        endif()
        cmake_path(NORMAL_PATH file)
        list(APPEND files ${file})
      endif()
    endforeach()
    set(${files_out} ${files} PARENT_SCOPE)
    set(${sources_out} ${sources} PARENT_SCOPE)
  endfunction()

  function(qv_program_resources target source)
    get_filename_component(source ${source} ABSOLUTE)
    cmake_path(NORMAL_PATH source)
    get_filename_component(folder ${source} DIRECTORY)
    get_target_property(dir ${target} RUNTIME_OUTPUT_DIRECTORY)
    if(NOT dir)
      get_target_property(dir ${target} BINARY_DIR)
    endif()
    get_target_property(name ${target} OUTPUT_NAME)
    if(NOT name)
      set(name ${target})
    endif()
    set(output ${dir}/${name}.rsc)
    set(work ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources)

    # The files the source names, so that editing one rebuilds the container.
    qv_res_source_files(${source} files sources)
    list(REMOVE_DUPLICATES files)
    list(REMOVE_DUPLICATES sources)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${sources})

    add_custom_command(OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -DQV_RES_SOURCE=${source} -DQV_RES_OUTPUT=${output}
              -DQV_RES_WORK=${work} -DQV_RES_QVRC=$<TARGET_FILE:qvrc>
              -DQV_RES_QVDLG=$<TARGET_FILE:qvdlg> -DQV_RES_QVASEQ=$<TARGET_FILE:qvaseq>
              -P ${QV_PROGRAM_RESOURCES_SCRIPT}
      DEPENDS ${sources} ${files} qvrc qvdlg qvaseq ${QV_PROGRAM_RESOURCES_SCRIPT}
      COMMENT "Building program resources ${name}.rsc"
      VERBATIM)
    add_custom_target(${target}_resources DEPENDS ${output})
    add_dependencies(${target} ${target}_resources)
  endfunction()
  return()
endif()

# --- Build step: source -> qvrc resource list -> container.

function(qv_res_unescape text out)
  string(REPLACE "\\\\" "@QV_BACKSLASH@" text "${text}")
  string(REPLACE "\\n" "\n" text "${text}")
  string(REPLACE "\\r" "\r" text "${text}")
  string(REPLACE "\\t" "\t" text "${text}")
  string(REPLACE "\\\"" "\"" text "${text}")
  string(REPLACE "@QV_BACKSLASH@" "\\" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

get_filename_component(folder ${QV_RES_SOURCE} DIRECTORY)
file(REMOVE_RECURSE ${QV_RES_WORK})
file(MAKE_DIRECTORY ${QV_RES_WORK})
file(READ ${QV_RES_SOURCE} content)
string(APPEND content "\n")

set(list "")
set(version "")
set(inline 0)
set(dialogs 0)
set(animations 0)
set(includes 0)
set(number 0)
# Lines are cut by hand: a line may hold ";", which a CMake list would split.
while(NOT content STREQUAL "")
  string(FIND "${content}" "\n" end)
  string(SUBSTRING "${content}" 0 ${end} line)
  math(EXPR next "${end} + 1")
  string(SUBSTRING "${content}" ${next} -1 content)
  math(EXPR number "${number} + 1")
  string(REGEX REPLACE "\r$" "" line "${line}")
  string(REGEX REPLACE "^[ \t]+" "" line "${line}")
  string(REGEX REPLACE "[ \t]+$" "" line "${line}")
  if(line STREQUAL "" OR line MATCHES "^#")
    continue()
  endif()
  if(line MATCHES "^@folder (.*)$")
    # Back from (or into) an included source: its files are relative to it.
    set(folder "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^include[ \t]+(.+)$")
    set(included "${CMAKE_MATCH_1}")
    if(NOT IS_ABSOLUTE "${included}")
      set(included "${folder}/${included}")
    endif()
    math(EXPR includes "${includes} + 1")
    if(NOT EXISTS "${included}" OR includes GREATER 64)
      message(FATAL_ERROR "${QV_RES_SOURCE}:${number}: cannot include ${included}")
    endif()
    file(READ ${included} more)
    get_filename_component(included_folder ${included} DIRECTORY)
    set(content "@folder ${included_folder}\n${more}\n@folder ${folder}\n${content}")
  elseif(line MATCHES "^version[ \t]+([^=]+)=(.*)$")
    string(STRIP "${CMAKE_MATCH_1}" key)
    string(APPEND version "${key}=${CMAKE_MATCH_2}\n")
  elseif(line MATCHES "^([^:]+):([^=]+)=\"(.*)\"$")
    set(resource "${CMAKE_MATCH_1}:${CMAKE_MATCH_2}")
    qv_res_unescape("${CMAKE_MATCH_3}" text)
    math(EXPR inline "${inline} + 1")
    file(WRITE ${QV_RES_WORK}/inline-${inline}.bin "${text}")
    string(APPEND list "${resource}=${QV_RES_WORK}/inline-${inline}.bin\n")
  elseif(line MATCHES "^([^:]+):([^=]+)=(.+)$")
    set(resource "${CMAKE_MATCH_1}:${CMAKE_MATCH_2}")
    set(file "${CMAKE_MATCH_3}")
    if(NOT IS_ABSOLUTE "${file}")
      set(file "${folder}/${file}")
    endif()
    if(resource MATCHES "^DIALOG:" AND file MATCHES "\\.dlg$")
      math(EXPR dialogs "${dialogs} + 1")
      set(template ${QV_RES_WORK}/dialog-${dialogs}.bin)
      execute_process(COMMAND ${QV_RES_QVDLG} ${file} ${template} RESULT_VARIABLE result)
      if(NOT result EQUAL 0)
        message(FATAL_ERROR "${QV_RES_SOURCE}:${number}: ${file} is not a dialog description")
      endif()
      set(file ${template})
    elseif(resource MATCHES "^ASEQ:" AND file MATCHES "\\.anim$")
      math(EXPR animations "${animations} + 1")
      set(block ${QV_RES_WORK}/aseq-${animations}.bin)
      execute_process(COMMAND ${QV_RES_QVASEQ} write ${block} ${file} RESULT_VARIABLE result)
      if(NOT result EQUAL 0)
        message(FATAL_ERROR "${QV_RES_SOURCE}:${number}: ${file} is not an animation description")
      endif()
      set(file ${block})
    endif()
    string(APPEND list "${resource}=${file}\n")
  else()
    message(FATAL_ERROR "${QV_RES_SOURCE}:${number}: expected TYPE:ID=FILE, TYPE:ID=\"TEXT\" or version NAME=VALUE")
  endif()
endwhile()

if(NOT version STREQUAL "")
  file(WRITE ${QV_RES_WORK}/version.txt "${version}")
  string(APPEND list "VERSION:1=${QV_RES_WORK}/version.txt\n")
endif()
file(WRITE ${QV_RES_WORK}/resources.list "${list}")
execute_process(COMMAND ${QV_RES_QVRC} write ${QV_RES_OUTPUT} @${QV_RES_WORK}/resources.list
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE ${QV_RES_OUTPUT})
  message(FATAL_ERROR "${QV_RES_SOURCE}: the container could not be written")
endif()
