# Runs `quorvanth --griptest` offscreen with a fresh user folder and home that
# already hold the player's settings.cfg and its backup, and checks: exit
# status 0, the check lines and banners exactly those of the committed list,
# no summary line, and both settings files byte for byte as they were.
#   -DPROGRAM=<binary> -DWORK=<scratch folder> -DEXPECTED=<expected lines file>
file(REMOVE_RECURSE "${WORK}")
set(user "${WORK}/data/quorvanth")
file(MAKE_DIRECTORY "${WORK}/home" "${user}")
# A player's file without the one-time sound mark (a start would write it)
# and with a stored window position that the drags would move.
file(WRITE "${user}/settings.cfg" "[arena]\nwindow/position=(100, 100)\nwindow/preset=0\nlocale=\"de\"\n")
file(WRITE "${user}/settings.cfg.bak" "[arena]\nlocale=\"en\"\n")
# The live fixture game (tests/fixtures/live/save.json).
file(COPY_FILE "${CMAKE_CURRENT_LIST_DIR}/../fixtures/live/save.json" "${user}/save.json")
file(SHA256 "${user}/settings.cfg" cfg_before)
file(SHA256 "${user}/settings.cfg.bak" bak_before)
execute_process(
  COMMAND env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen
          "XDG_DATA_HOME=${WORK}/data" "HOME=${WORK}/home" "${PROGRAM}" --griptest
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  TIMEOUT 120)
file(WRITE "${WORK}/out.txt" "${out}")
set(problems)
if(NOT status STREQUAL "0")
  list(APPEND problems "exit status ${status} (want 0)")
endif()
if(out MATCHES "SELFTEST failures")
  list(APPEND problems "a summary line was printed")
endif()
file(STRINGS "${WORK}/out.txt" got ENCODING UTF-8 REGEX "^(===|  \\[)")
file(STRINGS "${EXPECTED}" want ENCODING UTF-8 REGEX "^(===|  \\[)")
# A listed line with "#" stands for a line whose numbers vary (counts of the
# live game or of the source tree): the printed line is compared with every
# run of digits written as "#".
list(LENGTH got got_n)
list(LENGTH want want_n)
if(got_n EQUAL want_n AND want_n GREATER 0)
  set(masked)
  math(EXPR last "${want_n} - 1")
  foreach(i RANGE ${last})
    list(GET got ${i} g)
    list(GET want ${i} w)
    if(w MATCHES "#")
      string(REGEX REPLACE "[0-9]+" "#" g "${g}")
    endif()
    list(APPEND masked "${g}")
  endforeach()
  set(got "${masked}")
endif()
if(NOT got STREQUAL want)
  string(REPLACE ";" "\n" got_text "${got}")
  string(REPLACE ";" "\n" want_text "${want}")
  list(APPEND problems "check lines differ from ${EXPECTED}:\n--- got\n${got_text}\n--- want\n${want_text}")
endif()
file(SHA256 "${user}/settings.cfg" cfg_after)
file(SHA256 "${user}/settings.cfg.bak" bak_after)
if(NOT cfg_after STREQUAL cfg_before)
  list(APPEND problems "settings.cfg changed")
endif()
if(NOT bak_after STREQUAL bak_before)
  list(APPEND problems "settings.cfg.bak changed")
endif()
if(EXISTS "${user}/settings.cfg.tmp")
  list(APPEND problems "settings.cfg.tmp was left")
endif()
if(problems)
  string(REPLACE ";" "\n" text "${problems}")
  message(FATAL_ERROR "${text}\n(output in ${WORK}/out.txt)\n${err}")
endif()
