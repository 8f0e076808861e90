# Runs the three films of the program offscreen on the live fixture save
# (its saved_at set to now, so no time away is caught up), over a user folder
# that holds the player's settings, and checks what a person running them
# sees: the ability video's 60 frames and "60/60" (into a folder with a
# trailing separator, created, and into the user folder without one), the
# trailer into a folder it cannot write (every frame counted as failed, 0
# written, status 0), the feel video's line. settings.cfg and save.json stay
# byte for byte as they were after each.
#   -DPROGRAM=<binary> -DWORK=<scratch folder> -DFIXTURE=<fixture save>
file(REMOVE_RECURSE "${WORK}")
set(user "${WORK}/data/quorvanth")
file(MAKE_DIRECTORY "${WORK}/home" "${user}")
file(WRITE "${user}/settings.cfg" "[arena]\nwindow/position=(100, 100)\nlocale=\"de\"\n")
file(READ "${FIXTURE}" save)
string(TIMESTAMP now "%s" UTC)
string(REGEX REPLACE "\"saved_at\": *[0-9.e+]+" "\"saved_at\":${now}" save "${save}")
file(WRITE "${user}/save.json" "${save}")
file(SHA256 "${user}/settings.cfg" cfg_before)
file(SHA256 "${user}/save.json" save_before)
set(problems)

function(run_program out_var err_var status_var)
  execute_process(
    COMMAND env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen
            "XDG_DATA_HOME=${WORK}/data" "HOME=${WORK}/home" "${PROGRAM}" ${ARGN}
    WORKING_DIRECTORY "${WORK}"
    RESULT_VARIABLE status
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err
    # A ceiling, not a pace: a run ends when the program does. The trailer's
    # 900 frames take minutes in the sanitizer build on a loaded machine.
    TIMEOUT 900)
  set(${out_var} "${out}" PARENT_SCOPE)
  set(${err_var} "${err}" PARENT_SCOPE)
  set(${status_var} "${status}" PARENT_SCOPE)
endfunction()

function(unchanged after)
  file(SHA256 "${user}/settings.cfg" cfg)
  file(SHA256 "${user}/save.json" sv)
  if(NOT cfg STREQUAL cfg_before OR NOT sv STREQUAL save_before)
    set(problems ${problems} "${after}: settings.cfg or save.json changed" PARENT_SCOPE)
  endif()
endfunction()

run_program(out err status --ability-video out2/)
file(GLOB frames "${WORK}/out2/f_*.png")
list(LENGTH frames count)
if(NOT status STREQUAL "0" OR NOT count EQUAL 60 OR NOT EXISTS "${WORK}/out2/f_00059.png" OR
   NOT out MATCHES "\\[ability-video\\] 60/60 Bilder in out2\n")
  list(APPEND problems "--ability-video out2/: status ${status}, ${count} frames, output:\n${out}")
endif()
unchanged("--ability-video out2/")

run_program(out err status --ability-video)
if(NOT status STREQUAL "0" OR NOT EXISTS "${user}/f_00059.png" OR NOT out MATCHES "60/60 Bilder in ${user}\n")
  list(APPEND problems "--ability-video: status ${status}, output:\n${out}")
endif()
unchanged("--ability-video")

file(WRITE "${WORK}/plain" "x")
run_program(out err status --trailer "${WORK}/plain/out")
if(NOT status STREQUAL "0" OR NOT err MATCHES "\\[trailer\\] 900 von 900 Bildern nicht geschrieben — Pfad prüfen\n" OR
   NOT out MATCHES "\\[trailer\\] 0 Bilder in ${WORK}/plain/out · 0\\.0 s bei 30 fps\n")
  list(APPEND problems "--trailer into a file: status ${status}, output:\n${out}\n${err}")
endif()
unchanged("--trailer")

run_program(out err status --spielgefuehl-video)
if(NOT status STREQUAL "0" OR
   NOT out MATCHES "\\[spielgefuehl-video\\] 1980 frames · 66\\.0 s · start/combat/champion/5 abilities/bug preview\n")
  list(APPEND problems "--spielgefuehl-video: status ${status}, output:\n${out}\n${err}")
endif()
unchanged("--spielgefuehl-video")

if(problems)
  string(REPLACE ";" "\n" text "${problems}")
  message(FATAL_ERROR "${text}")
endif()
