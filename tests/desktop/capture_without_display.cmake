# A capture started without any display (no DISPLAY, WAYLAND_DISPLAY or
# QT_QPA_PLATFORM) draws as one on the offscreen platform does: its labels as
# text, not as the boxes of a platform without fonts, at the sheet's own size.
# The crest sheet is drawn twice over the same save, once without a display
# and once with QT_QPA_PLATFORM=offscreen, and the pictures must be the same.
#   -DPROGRAM=<binary> -DSAVE_MAKER=<make_save binary> -DWORK=<scratch folder>
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/data/quorvanth" "${WORK}/home")
execute_process(COMMAND "${SAVE_MAKER}" "${WORK}/data/quorvanth/save.json" 77 60 RESULT_VARIABLE made)
if(NOT made STREQUAL "0")
  message(FATAL_ERROR "make_save failed (${made})")
endif()
set(base env -u DISPLAY -u WAYLAND_DISPLAY)
set(user "XDG_DATA_HOME=${WORK}/data" "HOME=${WORK}/home")
execute_process(COMMAND ${base} -u QT_QPA_PLATFORM ${user} "${PROGRAM}" --monsheet "${WORK}/bare.png"
                RESULT_VARIABLE bare OUTPUT_VARIABLE bare_out ERROR_VARIABLE bare_err TIMEOUT 120)
execute_process(COMMAND ${base} ${user} QT_QPA_PLATFORM=offscreen "${PROGRAM}" --monsheet "${WORK}/offscreen.png"
                RESULT_VARIABLE off OUTPUT_VARIABLE off_out ERROR_VARIABLE off_err TIMEOUT 120)
if(NOT bare STREQUAL "0" OR NOT off STREQUAL "0")
  message(FATAL_ERROR "status ${bare} without a display, ${off} offscreen:\n${bare_out}${bare_err}\n${off_out}${off_err}")
endif()
if(NOT bare_out MATCHES "\\[shot\\] ")
  message(FATAL_ERROR "no [shot] line without a display:\n${bare_out}${bare_err}")
endif()
# PNG header: the width and height of the first chunk (bytes 16 to 23).
file(READ "${WORK}/bare.png" bare_size OFFSET 16 LIMIT 8 HEX)
file(READ "${WORK}/offscreen.png" off_size OFFSET 16 LIMIT 8 HEX)
if(NOT bare_size STREQUAL off_size)
  message(FATAL_ERROR "sizes differ: ${bare_size} without a display, ${off_size} offscreen")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${WORK}/bare.png" "${WORK}/offscreen.png" RESULT_VARIABLE same)
if(NOT same STREQUAL "0")
  message(FATAL_ERROR "the sheet drawn without a display differs from the offscreen one (${WORK})")
endif()
