# Unity builds for the tests' build (QV_UNITY, set by
# scripts/configure-tests.sh): each target compiles its sources in batches,
# one compiler run per batch, so the headers they share are read once per
# batch rather than once per source. The sources listed here compile on their
# own instead:
# - the programs' modules and the tests keep internal names of their own
#   (constants, handlers, registries, fixtures) that a neighbour uses too;
# - a static library's member is linked only where a symbol of it is needed:
#   sources that a program replaces (the resource hooks), and sources that a
#   fuzz target or a small tool links without the rest of their library,
#   would pull in their batch and its neighbours' symbols with them.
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
  QVPW32/SRC/zntprogress.cpp
  host/audio/test/testwavedevice.cpp
  host/drawing/font_truetype.cpp
  host/media/changed_rects.cpp
  host/media/ffmpeg/audio_tracks.cpp
  host/media/ffmpeg/ffmpeg_input.cpp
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
  tools/qvaseq_draw.cpp
  trinkets/standard/omtmenuitem.cpp
  trinkets/standard/rdatvariable.cpp
)

# Source properties belong to the folder that defines the target, and a
# library source may be compiled again by a fuzz target's library in tests/:
# the property is set in every folder of the build.
function(qv_unity_folders dir out)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  set(all ${dir})
  foreach(sub ${subdirs})
    qv_unity_folders(${sub} more)
    list(APPEND all ${more})
  endforeach()
  set(${out} ${all} PARENT_SCOPE)
endfunction()

function(qv_unity_alone)
  qv_unity_folders(${CMAKE_SOURCE_DIR} dirs)
  list(TRANSFORM QV_UNITY_ALONE PREPEND ${CMAKE_SOURCE_DIR}/ OUTPUT_VARIABLE files)
  set_source_files_properties(${files} DIRECTORY ${dirs} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
