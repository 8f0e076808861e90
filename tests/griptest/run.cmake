# Runs `quorvanth --griptest` offscreen with a fresh user folder and home that
# already hold the player's settings.cfg and its backup, and checks: exit
# status 0, the check lines and banners exactly those of the committed list,
# no summary line, and both settings files byte for byte as they were.
#   -DPROGRAM=<binary> -DWORK=<scratch folder> -DEXPECTED=<expected lines file>
#   -DFIXTURE=<save the live checks play on; it must stay byte for byte too>
file(REMOVE_RECURSE "${WORK}")
set(user "${WORK}/data/quorvanth")
file(MAKE_DIRECTORY "${WORK}/home" "${user}")
# A player's file without the one-time sound mark (a start would write it)
# and with a stored window position that the drags would move.
file(WRITE "${user}/settings.cfg" "[arena]\nwindow/position=(100, 100)\nwindow/preset=0\nlocale=\"de\"\n")
file(WRITE "${user}/settings.cfg.bak" "[arena]\nlocale=\"en\"\n")
file(SHA256 "${user}/settings.cfg" cfg_before)
file(SHA256 "${user}/settings.cfg.bak" bak_before)
if(FIXTURE)
  configure_file("${FIXTURE}" "${user}/save.json" COPYONLY)
  file(SHA256 "${user}/save.json" save_before)
endif()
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
if(FIXTURE)
  file(SHA256 "${user}/save.json" save_after)
  if(NOT save_after STREQUAL save_before)
    list(APPEND problems "save.json changed")
  endif()
endif()
if(EXISTS "${user}/settings.cfg.tmp")
  list(APPEND problems "settings.cfg.tmp was left")
endif()
if(problems)
  string(REPLACE ";" "\n" text "${problems}")
  message(FATAL_ERROR "${text}\n(output in ${WORK}/out.txt)\n${err}")
endif()
