# What a player sees, in English and German, taken by the program's own
# capture over the mid-game save (offscreen): the stage at 480 x 220 and in
# the framed 1200 x 700 window, and the settings rows over the stage. The
# pictures go into the build folder (player_*.png) to be looked at; the run
# fails when a capture fails, is missing or has another size, or when the
# save it started from was changed.
#   -DPROGRAM=<binary> -DSAVE=<mid-game save> -DWORK=<scratch folder> -DOUT=<picture folder>
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/data/quorvanth" "${WORK}/home")
configure_file("${SAVE}" "${WORK}/data/quorvanth/save.json" COPYONLY)
file(SHA256 "${WORK}/data/quorvanth/save.json" save_before)
set(user env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen "XDG_DATA_HOME=${WORK}/data" "HOME=${WORK}/home")

# name | width | height | arguments (comma-separated)
set(shots
  "stage_480x220|480|220|--warten,5"
  "stage_1200x700|1200|700|--warten,5,--fenster,--breite,1200,700"
  "settings_480x220|480|220|--warten,3,--menu,--seite,-1")
foreach(language IN ITEMS en de)
  foreach(entry IN LISTS shots)
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 name)
    list(GET fields 1 want_w)
    list(GET fields 2 want_h)
    list(GET fields 3 extra)
    string(REPLACE "," ";" extra "${extra}")
    set(picture "${OUT}/player_${name}_${language}.png")
    file(REMOVE "${picture}")
    execute_process(COMMAND ${user} "${PROGRAM}" --screenshot "${picture}" ${extra} --sprache ${language}
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
    if(NOT rc STREQUAL "0" OR NOT EXISTS "${picture}")
      message(FATAL_ERROR "${name} (${language}): status ${rc}, picture ${picture}:\n${out}${err}")
    endif()
    # PNG header: the width and height of the first chunk (bytes 16 to 23).
    file(READ "${picture}" size OFFSET 16 LIMIT 8 HEX)
    string(SUBSTRING "${size}" 0 8 w_hex)
    string(SUBSTRING "${size}" 8 8 h_hex)
    math(EXPR w "0x${w_hex}")
    math(EXPR h "0x${h_hex}")
    if(NOT w EQUAL want_w OR NOT h EQUAL want_h)
      message(FATAL_ERROR "${name} (${language}): ${w} x ${h}, wanted ${want_w} x ${want_h}")
    endif()
    message(STATUS "${picture}: ${w} x ${h}")
  endforeach()
endforeach()

file(SHA256 "${WORK}/data/quorvanth/save.json" save_after)
if(NOT save_before STREQUAL save_after)
  message(FATAL_ERROR "a capture changed the save it started from")
endif()
