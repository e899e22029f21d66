# Unity builds for the tests' build (QV_UNITY, set by
# scripts/configure-tests.sh): each target compiles its sources in batches of
# eight, one compiler run per batch, so the headers they share are read once
# per batch rather than once per source. A batch is a file in the build folder
# that includes its sources by their paths from the repository root (the
# include root), so that it reads the same in every checkout and a fresh clone
# hits the compiler cache another clone filled. The sources listed here
# compile on their own instead:
# - the programs' modules and the tests keep internal names of their own
#   (constants, handlers, registries, fixtures) that a neighbour uses too;
# - a static library's member is linked only where a symbol of it is needed:
#   sources that a program replaces (the resource hooks), and sources that a
#   fuzz target or a small tool links without the rest of their library,
#   would pull in their batch and its neighbours' symbols with them (and a
#   tool that takes a source's own object needs it apart);
# - a source that includes a library's header for its extensions (Xlib's,
#   with its min and max macros).
# A source that clashes with a neighbour fails the unity build ("redefinition
# of", "is ambiguous", "duplicate symbol", "undefined symbol"): list it here.
set(QV_UNITY_ALONE
  Assessment/rconfirm.cpp
  Assessment/startup.cpp
  Creative/calendar/calendarhand.cpp
  Creative/calendar/calendarpage.cpp
  Creative/clubhouse/clubhouse.cpp
  Creative/clubhouse/clubhousespeech.cpp
  Creative/clubhouse/productswitch.cpp
  Creative/freeform/freeform.cpp
  Creative/musicomp/musicompactivity.cpp
  Creative/musicomp/musicompspeech.cpp
  Creative/pickopts/pictureoptions.cpp
  Creative/rhythm/rhythmactivity.cpp
  Creative/studiosounds.cpp
  QMX/SRC/WIN/wqmxres.cpp
  QMX/SRC/WIN/wresfile.cpp
  QMX/SRC/asequtil.cpp
  QMX/SRC/lipsutil.cpp
  QMX/SRC/qmxfont.cpp
  QV/qvres.cpp
  QV/signin.cpp
  QV/signinlist.cpp
  QVPW32/SRC/canoeproblem.cpp
  QVPW32/SRC/clubscreen.cpp
  QVPW32/SRC/mapdriver.cpp
  QVPW32/SRC/opening.cpp
  QVPW32/SRC/paradegame.cpp
  QVPW32/SRC/scene.cpp
  QVPW32/SRC/shipgame.cpp
  QVPW32/SRC/shiptalk.cpp
  QVPW32/SRC/userglobals.cpp
  QVPW32/SRC/zntprogress.cpp
  host/audio/test/testwavedevice.cpp
  host/drawing/font_truetype.cpp
  host/media/changed_rects.cpp
  host/media/ffmpeg/audio_tracks.cpp
  host/media/ffmpeg/ffmpeg_input.cpp
  host/media/ffmpeg/ffmpeg_library.cpp
  host/media/ffmpeg/ffmpegmovie.cpp
  host/media/ffmpeg/song_sound.cpp
  host/media/ffmpeg/soundtrack_decoder.cpp
  host/media/movie.cpp
  host/media/movie_header.cpp
  host/media/music_synth.cpp
  host/media/palette_png.cpp
  host/media/soundtrack.cpp
  host/system/registry_text.cpp
  host/ui/cursor.cpp
  host/ui/dialog_layout.cpp
  host/ui/dialog_template.cpp
  host/ui/headless/timeline.cpp
  host/ui/menu.cpp
  host/ui/menu_resource.cpp
  host/ui/sdl/sdl_connection.cpp
  host/ui/template_reader.cpp
  tallyport/source/ttlplugin.cpp
  tallyport/source/ttlprocs.cpp
  tallyport/source/ttlres.cpp
  tallyport/source/ttlscreen.cpp
  tallyport/source/ttlurl.cpp
  tests/assessment/rassess_test.cpp
  tests/creative/overlaypanel_test.cpp
  tests/creative/talkingcharacter_test.cpp
  tests/formats/nfnt_test.cpp
  tests/formats/qtmusic_test.cpp
  tests/host/message_test.cpp
  tests/qmx/ownsearch/ownsearch_main.cpp
  tests/qmx/wscreen_test.cpp
  tests/qvpw32/clubgame_test.cpp
  tests/qvpw32/clubtalk_test.cpp
  tests/qvpw32/diner_test.cpp
  tests/qvpw32/dinergame_test.cpp
  tests/qvpw32/dispatch_test.cpp
  tests/qvpw32/paradegame_test.cpp
  tests/qvpw32/paradeproblem_test.cpp
  tests/qvpw32/quit_test.cpp
  tests/qvpw32/scene_test.cpp
  tests/qvpw32/shipproblem_test.cpp
  tests/qvpw32/shiptalk_test.cpp
  tests/qvpw32program/canoe_demo_test.cpp
  tests/qvpw32program/costume_demo_test.cpp
  tests/qvpw32program/gateway_demo_test.cpp
  tests/qvpw32program/hideseek_demo_test.cpp
  tests/qvpw32program/letters_demo_test.cpp
  tests/qvpw32program/map_demo_test.cpp
  tests/qvpw32program/pattern_demo_test.cpp
  tests/qvpw32program/scene_demo_test.cpp
  tests/trinkets/omanimation_draw_test.cpp
  tests/trinkets/ompalurl_test.cpp
  tests/trinkets/omtcursor_test.cpp
  tests/trinkets/rsmkmovie_test.cpp
  tests/trinkets/rtbitmap_test.cpp
  tests/trinkets/rtext_test.cpp
  tools/lib/random_walk.cpp
  tools/qvaseq_draw.cpp
  trinkets/standard/omtmenuitem.cpp
  trinkets/standard/rdatvariable.cpp
)

set(QV_UNITY_BATCH 8)

# Every target defined in a folder of the build and its subfolders.
function(qv_unity_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    qv_unity_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Writes a batch file only when its text changed, so that a new configure
# does not rebuild it.
function(qv_unity_write file text)
  if(EXISTS ${file})
    file(READ ${file} old)
    if(old STREQUAL text)
      return()
    endif()
  endif()
  file(WRITE ${file} "${text}")
endfunction()

# Replaces a target's C++ sources from the repository by batches of them.
function(qv_unity_target target alone)
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(srcdir ${target} SOURCE_DIR)
  get_target_property(bindir ${target} BINARY_DIR)
  set(kept)
  set(batched)
  foreach(src IN LISTS sources)
    set(abs)
    if(src MATCHES "\\.cpp$" AND NOT src MATCHES "\\$<")
      cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${srcdir} NORMALIZE OUTPUT_VARIABLE abs)
      cmake_path(IS_PREFIX CMAKE_SOURCE_DIR ${abs} NORMALIZE inside)
      cmake_path(IS_PREFIX CMAKE_BINARY_DIR ${abs} NORMALIZE generated)
      if(NOT inside OR generated OR abs IN_LIST alone)
        set(abs)
      endif()
      # A source built with flags of its own keeps them.
      foreach(prop COMPILE_DEFINITIONS COMPILE_OPTIONS COMPILE_FLAGS INCLUDE_DIRECTORIES HEADER_FILE_ONLY)
        get_source_file_property(value ${src} TARGET_DIRECTORY ${target} ${prop})
        if(value)
          set(abs)
        endif()
      endforeach()
    endif()
    if(abs)
      list(APPEND batched ${abs})
    else()
      list(APPEND kept ${src})
    endif()
  endforeach()

  list(LENGTH batched total)
  if(total LESS 2)
    return()
  endif()
  math(EXPR end "${total} - 1")
  set(batches)
  set(n 0)
  foreach(first RANGE 0 ${end} ${QV_UNITY_BATCH})
    list(SUBLIST batched ${first} ${QV_UNITY_BATCH} batch)
    list(LENGTH batch size)
    # A last source on its own stays as it is.
    if(size EQUAL 1)
      list(APPEND kept ${batch})
    elseif(size GREATER 1)
      set(text)
      foreach(abs IN LISTS batch)
        file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${abs})
        string(APPEND text "#include \"${rel}\"\n")
      endforeach()
      set(file ${bindir}/unity/${target}_${n}.cpp)
      qv_unity_write(${file} "${text}")
      list(APPEND batches ${file})
      math(EXPR n "${n} + 1")
    endif()
  endforeach()
  set_property(TARGET ${target} PROPERTY SOURCES ${kept} ${batches})
endfunction()

function(qv_unity_build)
  list(TRANSFORM QV_UNITY_ALONE PREPEND ${CMAKE_SOURCE_DIR}/ OUTPUT_VARIABLE alone)
  qv_unity_targets(${CMAKE_SOURCE_DIR} targets)
  foreach(target ${targets})
    qv_unity_target(${target} "${alone}")
  endforeach()
endfunction()
