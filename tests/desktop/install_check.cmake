# The install as a user makes it: `cmake --install` of this build into a
# scratch prefix; the desktop entry and the metainfo validate (offline); the
# icons stand in the hicolor theme; the installed program, run from the prefix
# with no source tree or build package to fall back on, passes its self-check,
# takes a screenshot with its art, and says where it looked when its package
# is moved away.
#   -DBUILD=<build folder> -DWORK=<scratch folder> -DDESKTOP_VALIDATE=<program> -DAPPSTREAM=<program>
set(prefix "${WORK}/prefix")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/data" "${WORK}/home")
set(problems)
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${prefix}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc STREQUAL "0")
  message(FATAL_ERROR "cmake --install failed (${rc}):\n${out}${err}")
endif()
set(id org.quorvanth.Quorvanth)
foreach(f IN ITEMS bin/quorvanth share/quorvanth/data/balance.json share/quorvanth/assets/manifest.json
                   share/quorvanth/fonts/DejaVuSans.ttf share/applications/${id}.desktop
                   share/metainfo/${id}.metainfo.xml share/man/man6/quorvanth.6
                   share/icons/hicolor/scalable/apps/${id}.svg)
  if(NOT EXISTS "${prefix}/${f}")
    list(APPEND problems "not installed: ${f}")
  endif()
endforeach()
foreach(size IN ITEMS 16 24 32 48 64 128 256)
  set(icon "${prefix}/share/icons/hicolor/${size}x${size}/apps/${id}.png")
  if(NOT EXISTS "${icon}")
    list(APPEND problems "no ${size}x${size} icon")
    continue()
  endif()
  # PNG header: width and height, big-endian, at bytes 16 to 23.
  file(READ "${icon}" wh OFFSET 16 LIMIT 8 HEX)
  string(SUBSTRING "${wh}" 0 8 w_hex)
  math(EXPR got_w "0x${w_hex}")
  if(NOT got_w EQUAL size)
    list(APPEND problems "the ${size}x${size} icon is ${got_w} wide")
  endif()
endforeach()

execute_process(COMMAND "${DESKTOP_VALIDATE}" "${prefix}/share/applications/${id}.desktop"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc STREQUAL "0" OR NOT "${out}${err}" STREQUAL "")
  list(APPEND problems "desktop-file-validate (${rc}):\n${out}${err}")
endif()
execute_process(COMMAND "${APPSTREAM}" validate --no-net --explain "${prefix}/share/metainfo/${id}.metainfo.xml"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc STREQUAL "0")
  list(APPEND problems "appstreamcli validate (${rc}):\n${out}${err}")
endif()

# The installed program: no source tree marker beside it, no build package.
set(run env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u QV_PACKAGE_ROOT -u QUORVANTH_SOURCE_TREE
        "XDG_DATA_HOME=${WORK}/data" "HOME=${WORK}/home")
execute_process(COMMAND ${run} "${prefix}/bin/quorvanth" --selftest
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 300)
if(NOT rc STREQUAL "0" OR NOT out MATCHES "\nSELFTEST failures=0\n$")
  string(REGEX MATCHALL "  \\[FEHLER\\] [^\n]*" failed "${out}")
  list(APPEND problems "the installed --selftest (${rc}): ${failed}")
endif()
execute_process(COMMAND ${run} "${prefix}/bin/quorvanth" --screenshot "${WORK}/shot.png" --warten 1
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
if(NOT rc STREQUAL "0" OR NOT out MATCHES "\\[shot\\] ${WORK}/shot.png" OR NOT EXISTS "${WORK}/shot.png")
  list(APPEND problems "the installed --screenshot (${rc}):\n${out}${err}")
else()
  file(SIZE "${WORK}/shot.png" shot_bytes)
  # The first frame with the baked scenery and fighters compresses to about
  # 37 KB; the same frame over a package without assets/ to about 18 KB.
  if(shot_bytes LESS 28000)
    list(APPEND problems "the screenshot has ${shot_bytes} bytes: no art?")
  endif()
endif()

# Moved away, the package is not found: the message names where it looked.
file(RENAME "${prefix}/share/quorvanth" "${prefix}/share/quorvanth-moved")
execute_process(COMMAND ${run} "${prefix}/bin/quorvanth" --selftest
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
if(NOT rc STREQUAL "1" OR NOT err MATCHES "no game package found" OR NOT err MATCHES "${prefix}/share/quorvanth\n")
  list(APPEND problems "without its package (${rc}):\n${out}${err}")
endif()
file(RENAME "${prefix}/share/quorvanth-moved" "${prefix}/share/quorvanth")

if(problems)
  string(REPLACE ";" "\n" text "${problems}")
  message(FATAL_ERROR "${text}")
endif()
