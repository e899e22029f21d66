# libFuzzer targets over every reader of outside data. The code under test
# carries the fuzzer's instrumentation: it is compiled once more, into the
# instrumented libraries below (each source once), which the targets link.
# A target's inputs found so far live in regress/<target>/ beside its source.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "QV_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++)")
endif()

set(QV_FUZZ_COMPILE -fsanitize=fuzzer-no-link,address,undefined)
set(QV_FUZZ_LINK -fsanitize=fuzzer,address,undefined)
add_custom_target(fuzzers)
set(QV_FUZZ_LIST ${CMAKE_BINARY_DIR}/fuzzers.txt)
file(WRITE ${QV_FUZZ_LIST} "")

# The fuzzer's driver without its main, for targets that start the engine
# library first and run the driver from their program entry.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libclang_rt.fuzzer_no_main-${CMAKE_SYSTEM_PROCESSOR}.a
  OUTPUT_VARIABLE QV_FUZZ_NO_MAIN OUTPUT_STRIP_TRAILING_WHITESPACE)

# qv_fuzzer(NAME [OWN_MAIN] SOURCES ... [LIBS ...] [INCLUDES ...])
function(qv_fuzzer name)
  cmake_parse_arguments(FZ "OWN_MAIN" "" "SOURCES;LIBS;INCLUDES" ${ARGN})
  add_executable(${name} ${FZ_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  target_include_directories(${name} PRIVATE ${FZ_INCLUDES})
  # The instrumented formats first: the target's own calls and those of the
  # instrumented objects it links resolve there, not in host/'s plain copy.
  target_link_libraries(${name} PRIVATE qv_fuzz_formats ${FZ_LIBS})
  target_compile_options(${name} PRIVATE ${QV_FUZZ_COMPILE})
  if(FZ_OWN_MAIN)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer-no-link,address,undefined)
    target_link_libraries(${name} PRIVATE ${QV_FUZZ_NO_MAIN})
  else()
    target_link_options(${name} PRIVATE ${QV_FUZZ_LINK})
  endif()
  add_dependencies(fuzzers ${name})
  file(APPEND ${QV_FUZZ_LIST} "${name}\n")
  # The inputs found so far, beside the target's source, run in every test
  # run (tests/fuzz_regress.sh).
  list(GET FZ_SOURCES 0 first_source)
  get_filename_component(source_dir ${first_source} DIRECTORY)
  if(IS_DIRECTORY ${source_dir}/regress/${name})
    add_test(NAME fuzz_regress.${name}
      COMMAND bash ${CMAKE_SOURCE_DIR}/tests/fuzz_regress.sh run $<TARGET_FILE:${name}>
        ${source_dir}/regress/${name} ${CMAKE_BINARY_DIR}/fuzz/regress/${name})
  endif()
endfunction()

# The shared formats, instrumented once for every target that reads them. A
# target names them before host/, so its own calls reach the instrumented
# copy.
file(GLOB qv_fuzz_formats_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/formats/*.cpp)
add_library(qv_fuzz_formats STATIC ${qv_fuzz_formats_sources})
# The engine's wave headers, read alone by one target.
add_library(qv_fuzz_wavefmt STATIC ${CMAKE_SOURCE_DIR}/ompp/src/win/omwavefmt.cpp)
target_include_directories(qv_fuzz_wavefmt PUBLIC ${CMAKE_SOURCE_DIR}/ompp/include)
# The older library's readers.
add_library(qv_fuzz_qmx STATIC
  ${CMAKE_SOURCE_DIR}/QMX/SRC/WIN/wresfile.cpp
  ${CMAKE_SOURCE_DIR}/QMX/SRC/qmxtrace.cpp
  ${CMAKE_SOURCE_DIR}/QMX/SRC/rlecel.cpp
  ${CMAKE_SOURCE_DIR}/QMX/SRC/asequtil.cpp
  ${CMAKE_SOURCE_DIR}/QMX/SRC/qmxfont.cpp
  ${CMAKE_SOURCE_DIR}/QMX/SRC/lipsutil.cpp)
target_include_directories(qv_fuzz_qmx PUBLIC ${CMAKE_SOURCE_DIR}/QMX/INCLUDE)
target_link_libraries(qv_fuzz_qmx PUBLIC qv_fuzz_formats qvhost)
# The dialog and menu templates' shared reader.
add_library(qv_fuzz_template_reader OBJECT ${CMAKE_SOURCE_DIR}/host/ui/template_reader.cpp)
target_link_libraries(qv_fuzz_template_reader PUBLIC qvhost)
# Movie files and songs' sound tracks through FFmpeg.
file(GLOB qv_fuzz_media_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/host/media/*.cpp
  ${CMAKE_SOURCE_DIR}/host/media/ffmpeg/*.cpp)
add_library(qv_fuzz_media OBJECT ${qv_fuzz_media_sources})
target_link_libraries(qv_fuzz_media PUBLIC qvhost qv_ffmpeg_headers)
foreach(lib qv_fuzz_formats qv_fuzz_wavefmt qv_fuzz_qmx qv_fuzz_template_reader qv_fuzz_media)
  target_compile_options(${lib} PRIVATE ${QV_FUZZ_COMPILE})
endforeach()

# The engine, instrumented once for the targets that drive it.
file(GLOB qv_fuzz_engine_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/ompp/src/win/*.cpp)
list(REMOVE_ITEM qv_fuzz_engine_sources ${CMAKE_SOURCE_DIR}/ompp/src/win/omwavefmt.cpp)
add_library(qv_fuzz_engine OBJECT ${qv_fuzz_engine_sources})
target_include_directories(qv_fuzz_engine PUBLIC ${CMAKE_SOURCE_DIR}/ompp/include)
target_link_libraries(qv_fuzz_engine PUBLIC qv_fuzz_wavefmt qv_fuzz_formats qvhost)
target_compile_options(qv_fuzz_engine PRIVATE ${QV_FUZZ_COMPILE})

# NC1 unpacking, and the packer's round trip.
qv_fuzzer(nc1_fuzz SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/formats/fuzz/nc1_fuzz.cpp
  ${CMAKE_SOURCE_DIR}/tools/lib/nc1_packer.cpp
  LIBS qv_fuzz_formats)

# The product descriptor's text.
qv_fuzzer(descriptor_fuzz SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/formats/fuzz/descriptor_fuzz.cpp
  LIBS qv_fuzz_formats)

# COMB background screen records, and written again by the COMB writer.
qv_fuzzer(comb_fuzz SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/formats/fuzz/comb_fuzz.cpp
  ${CMAKE_SOURCE_DIR}/tools/lib/comb_writer.cpp
  ${CMAKE_SOURCE_DIR}/tools/lib/source_lines.cpp
  LIBS qv_fuzz_formats)

# LIPS lip-sync tracks as the creative program reads them, and written again.
qv_fuzzer(lipsfields_fuzz SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/formats/fuzz/lipsfields_fuzz.cpp
  ${CMAKE_SOURCE_DIR}/tools/lib/lips_writer.cpp
  LIBS qv_fuzz_formats)

# RIFF WAVE files as the wave input and the waveaudio device read them.
qv_fuzzer(pcmwave_fuzz SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/formats/fuzz/pcmwave_fuzz.cpp
  ${CMAKE_SOURCE_DIR}/host/audio/pcmconvert.cpp
  LIBS qv_fuzz_formats)

# Resource containers: the shared parse, the engine's lookup rules and the
# container streams.
qv_fuzzer(container_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ompp/fuzz/container_fuzz.cpp
  LIBS qv_fuzz_engine)

# Bitmap fonts and bitmaps, measured, masked and drawn on canvases.
qv_fuzzer(fontbmp_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ompp/fuzz/fontbmp_fuzz.cpp
  LIBS qv_fuzz_engine)

# Wave and "snd " headers.
qv_fuzzer(wave_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ompp/fuzz/wave_fuzz.cpp
  LIBS qv_fuzz_wavefmt)

# Packed bitmap blocks viewed as pixels and drawn.
qv_fuzzer(dib_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/host/fuzz/dib_fuzz.cpp
  ${CMAKE_SOURCE_DIR}/host/drawing/pixels.cpp
  ${CMAKE_SOURCE_DIR}/host/drawing/color.cpp
  ${CMAKE_SOURCE_DIR}/host/drawing/blit.cpp
  ${CMAKE_SOURCE_DIR}/host/drawing/lookup_rows.cpp
  ${CMAKE_SOURCE_DIR}/host/drawing/region.cpp
  LIBS PkgConfig::PIXMAN)

# CURSOR resources and input timelines.
qv_fuzzer(cursor_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/host/fuzz/cursor_fuzz.cpp
  ${CMAKE_SOURCE_DIR}/host/ui/cursor.cpp
  ${CMAKE_SOURCE_DIR}/host/ui/headless/timeline.cpp
  LIBS qvhost)

# The older library's container reader over arbitrary files.
qv_fuzzer(wresfile_fuzz SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/qmx/fuzz/wresfile_fuzz.cpp
  LIBS qv_fuzz_qmx qv_fuzz_formats qvhost)

# The older library's RLE cels, drawn with clipping and remapped.
qv_fuzzer(rlecel_fuzz SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/qmx/fuzz/rlecel_fuzz.cpp
  LIBS qv_fuzz_qmx)

# DIALOG templates, read and laid out.
qv_fuzzer(dialog_template_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/host/fuzz/dialog_template_fuzz.cpp
  ${CMAKE_SOURCE_DIR}/host/ui/dialog_template.cpp
  ${CMAKE_SOURCE_DIR}/host/ui/dialog_layout.cpp
  LIBS qv_fuzz_template_reader qvhost)

# MENU templates, read into menus and walked.
qv_fuzzer(menu_template_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/host/fuzz/menu_template_fuzz.cpp
  ${CMAKE_SOURCE_DIR}/host/ui/menu_resource.cpp
  ${CMAKE_SOURCE_DIR}/host/ui/menu.cpp
  LIBS qv_fuzz_template_reader qvhost)

# The trinkets, instrumented once: without the variables file (a creation
# string names the file it makes) for every target but the variables
# file's own, which adds it.
file(GLOB qv_fuzz_trinkets_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/trinkets/src/*.cpp
  ${CMAKE_SOURCE_DIR}/trinkets/script/*.cpp ${CMAKE_SOURCE_DIR}/trinkets/standard/*.cpp)
list(REMOVE_ITEM qv_fuzz_trinkets_sources ${CMAKE_SOURCE_DIR}/trinkets/standard/aseqdraw.cpp)
set(qv_fuzz_registry_sources ${qv_fuzz_trinkets_sources})
list(FILTER qv_fuzz_registry_sources EXCLUDE REGEX "/rdat[a-z]*\\.cpp$")
set(qv_fuzz_datfile_sources ${qv_fuzz_trinkets_sources})
list(FILTER qv_fuzz_datfile_sources INCLUDE REGEX "/rdat[a-z]*\\.cpp$")
# ASEQ pictures' decoding, which the animation trinkets call.
add_library(qv_fuzz_aseqdraw STATIC ${CMAKE_SOURCE_DIR}/trinkets/standard/aseqdraw.cpp)
target_include_directories(qv_fuzz_aseqdraw PUBLIC ${CMAKE_SOURCE_DIR}/trinkets/include
  ${CMAKE_SOURCE_DIR}/ompp/include)
target_link_libraries(qv_fuzz_aseqdraw PUBLIC qvhost)
target_compile_options(qv_fuzz_aseqdraw PRIVATE ${QV_FUZZ_COMPILE})
add_library(qv_fuzz_trinkets OBJECT ${qv_fuzz_registry_sources})
add_library(qv_fuzz_datfile OBJECT ${qv_fuzz_datfile_sources})
target_link_libraries(qv_fuzz_trinkets PUBLIC qv_fuzz_aseqdraw)
foreach(lib qv_fuzz_trinkets qv_fuzz_datfile)
  target_include_directories(${lib} PUBLIC ${CMAKE_SOURCE_DIR}/trinkets/include ${CMAKE_SOURCE_DIR}/trinkets/src
    ${CMAKE_SOURCE_DIR})
  target_link_libraries(${lib} PUBLIC qv_fuzz_engine)
  target_compile_options(${lib} PRIVATE ${QV_FUZZ_COMPILE})
endforeach()

# Class names and creation strings as scripts give them to the registry.
qv_fuzzer(creation_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/trinkets/fuzz/creation_fuzz.cpp
  LIBS qv_fuzz_trinkets qv_fuzz_engine)

# The text trinket's line breaking over any text.
qv_fuzzer(rtext_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/trinkets/fuzz/rtext_fuzz.cpp
  ${CMAKE_SOURCE_DIR}/tools/lib/nfnt_writer.cpp
  LIBS qv_fuzz_trinkets qv_fuzz_engine)

# The script compiler and the compiled-script reader.
qv_fuzzer(rscript_compile_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/trinkets/fuzz/rscript_compile_fuzz.cpp
  LIBS qv_fuzz_trinkets qv_fuzz_engine)
qv_fuzzer(rscript_file_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/trinkets/fuzz/rscript_file_fuzz.cpp
  LIBS qv_fuzz_trinkets qv_fuzz_engine)
# A variables file of any bytes under the store's script interface, kept in
# memory: the store's calls of host::openFile and host::safeSave reach the
# target's own, so a run neither touches the disk nor waits for a sync.
qv_fuzzer(rdatfile_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/trinkets/fuzz/rdatfile_fuzz.cpp
  LIBS qv_fuzz_trinkets qv_fuzz_datfile qv_fuzz_engine)
target_link_options(rdatfile_fuzz PRIVATE
  -Wl,--wrap=_ZN4host8openFileESt17basic_string_viewIcSt11char_traitsIcEEPKc
  -Wl,--wrap=_ZN4host8safeSaveESt17basic_string_viewIcSt11char_traitsIcEEPKvm)
# ASEQ blocks: the shared parse and conversion, and the older library's
# check and conversion on first load.
qv_fuzzer(aseq_fuzz SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/qmx/fuzz/aseq_fuzz.cpp
  LIBS qv_fuzz_qmx qv_fuzz_formats)
# The older library's bitmap fonts: the shared layout, the slots, the
# measures and the drawing.
qv_fuzzer(qmxfont_fuzz SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/qmx/fuzz/qmxfont_fuzz.cpp
  LIBS qv_fuzz_qmx qv_fuzz_formats)
# The registry file's text.
qv_fuzzer(registry_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/host/fuzz/registry_fuzz.cpp
  ${CMAKE_SOURCE_DIR}/host/system/registry_text.cpp
  LIBS qvhost)

# The players file and progress records as the plug-in reads them.
qv_fuzzer(players_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/qvpw/fuzz/players_fuzz.cpp
  ${CMAKE_SOURCE_DIR}/QVPW/zntuserlist.cpp
  ${CMAKE_SOURCE_DIR}/QVPW/zntprogress.cpp
  INCLUDES ${CMAKE_SOURCE_DIR}/ompp/include ${CMAKE_SOURCE_DIR}/QVPW
  LIBS qv_fuzz_formats qvhost)

# Lip-sync tracks, loaded into the track buffer and played to their end.
qv_fuzzer(lips_fuzz SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/qmx/fuzz/lips_fuzz.cpp
  LIBS qv_fuzz_qmx qvhost)

# Movie files opened and decoded through FFmpeg, with their soundtracks.
qv_fuzzer(movie_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/media/fuzz/movie_fuzz.cpp
  ${CMAKE_SOURCE_DIR}/host/audio/test/testwavedevice.cpp
  LIBS qv_fuzz_media qvhost qv_ffmpeg_headers)

# Songs: atoms, sample tables, tune headers and music events.
qv_fuzzer(qtmusic_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/formats/fuzz/qtmusic_fuzz.cpp
  LIBS qv_fuzz_formats)
# Songs' sound tracks read through FFmpeg.
qv_fuzzer(song_sound_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/media/fuzz/song_sound_fuzz.cpp
  LIBS qv_fuzz_media qvhost qv_ffmpeg_headers)

# ASEQ blocks through the engine's animation: the checks before the in-place
# conversion, playback, drawing and hit testing on an 8-bit stage.
qv_fuzzer(omanimation_fuzz OWN_MAIN SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/trinkets/fuzz/omanimation_fuzz.cpp
  LIBS qv_fuzz_trinkets qv_fuzz_engine)

# ASEQ pictures decoded in every direction and depth, hit-tested and
# recoloured.
qv_fuzzer(aseqdraw_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/trinkets/fuzz/aseqdraw_fuzz.cpp
  LIBS qv_fuzz_aseqdraw qv_fuzz_engine)

# The creative program's name lists over any TEXT resource.
qv_fuzzer(namelist_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/creative/fuzz/namelist_fuzz.cpp
  ${CMAKE_SOURCE_DIR}/Creative/namelist.cpp
  LIBS qv_fuzz_engine)

# The creative program's picture files: any bytes into canvases of any size.
qv_fuzzer(picture_fuzz OWN_MAIN SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/creative/fuzz/picture_fuzz.cpp
  ${CMAKE_SOURCE_DIR}/Creative/picturefiles.cpp ${CMAKE_SOURCE_DIR}/Creative/savefailure.cpp
  LIBS qv_fuzz_trinkets qv_fuzz_datfile qv_fuzz_engine)

# The creative program's studio user files: the header, the current record,
# their range mends and the write-back, in memory.
qv_fuzzer(studiouserfile_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/creative/fuzz/studiouserfile_fuzz.cpp
  ${CMAKE_SOURCE_DIR}/Creative/studiouserfile.cpp ${CMAKE_SOURCE_DIR}/Creative/savefailure.cpp
  ${CMAKE_SOURCE_DIR}/Creative/playersalert.cpp
  LIBS qv_fuzz_trinkets qv_fuzz_datfile qv_fuzz_engine)

# The launcher's name lists over any TEXT resource.
qv_fuzzer(qvnamelist_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/qv/fuzz/qvnamelist_fuzz.cpp
  ${CMAKE_SOURCE_DIR}/QV/namelists.cpp
  INCLUDES ${CMAKE_SOURCE_DIR}/QV)

# Scripts of any bytes (source or compiled) run headless on the virtual
# clock, with the test box class of "qvmps run" and the engine's classes,
# every animation id one animation the ASEQ writer (qvtools) makes.
qv_fuzzer(rscript_run_fuzz OWN_MAIN SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/trinkets/fuzz/rscript_run_fuzz.cpp
  ${CMAKE_SOURCE_DIR}/tools/qvmps_stage.cpp
  INCLUDES ${CMAKE_SOURCE_DIR}/tools
  LIBS qv_fuzz_trinkets qv_fuzz_engine qvtools)
