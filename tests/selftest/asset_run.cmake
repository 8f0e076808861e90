# Runs `quorvanth --asset-selftest` offscreen over a user folder that holds
# the player's settings: the heading, the build line, the two effect
# catalogue lines and "SELFTEST failures=0" with status 0; with
# --sabotage-assets both lines fail and the status is 1; with
# --sabotage-audio-guard the live self-check's sound line fails and it ends
# with status 1; --kapsel writes its five capsules into the user folder.
# settings.cfg stays byte for byte as it was.
# The animation capture (QV_ANIMCAP_QUIT=1) prints both its lines and ends
# with 0.
#   -DPROGRAM=<binary> -DANIMCAP=<animation capture> -DWORK=<scratch folder>
#   -DFIXTURE=<save the live self-check plays on>
file(REMOVE_RECURSE "${WORK}")
set(user "${WORK}/data/quorvanth")
file(MAKE_DIRECTORY "${WORK}/home" "${user}")
file(WRITE "${user}/settings.cfg" "[arena]\nwindow/position=(100, 100)\nlocale=\"de\"\n")
file(SHA256 "${user}/settings.cfg" cfg_before)
set(problems)

# Each run has a generous ceiling: the live self-check plays its fights in
# real time, and a sanitizer build on a loaded machine runs them slowly.
function(run_program out_var status_var)
  execute_process(
    COMMAND env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen
            "XDG_DATA_HOME=${WORK}/data" "HOME=${WORK}/home" "${PROGRAM}" ${ARGN}
    RESULT_VARIABLE status
    OUTPUT_VARIABLE out
    ERROR_QUIET
    TIMEOUT 600)
  set(${out_var} "${out}" PARENT_SCOPE)
  set(${status_var} "${status}" PARENT_SCOPE)
endfunction()

run_program(out status --asset-selftest)
file(WRITE "${WORK}/out.txt" "${out}")
string(REGEX REPLACE "\n  \\[build\\] [^\n]*" "\n  [build]" shown "${out}")
set(want "=== Asset-Selbsttest ===\n  [build]\n  [ok] G498: 20 Zauber, je 24 Frames, gleiche Größe, Alpha und ladbarer SFX\n  [ok] G500: 34 PixelFX-Sheets, Raster, Pivot, Textur und MIT-Hinweise\nSELFTEST failures=0\n")
if(NOT status STREQUAL "0" OR NOT shown STREQUAL want)
  list(APPEND problems "--asset-selftest: status ${status}, output:\n${out}")
endif()

run_program(out status --asset-selftest --sabotage-assets)
if(NOT status STREQUAL "1" OR NOT out MATCHES "\\[FEHLER\\] G498: [^\n]* Frame 0 fehlt" OR
   NOT out MATCHES "\\[FEHLER\\] G500: [^\n]* PNG/JSON fehlt" OR NOT out MATCHES "\nSELFTEST failures=2\n$")
  list(APPEND problems "--sabotage-assets: status ${status}, output:\n${out}")
endif()

# The live self-check plays on the live checks' fixture save (taken away
# again, so the later runs find no save).
if(FIXTURE)
  configure_file("${FIXTURE}" "${user}/save.json" COPYONLY)
endif()
run_program(out status --griptest --sabotage-audio-guard)
file(REMOVE "${user}/save.json")
if(NOT status STREQUAL "1" OR NOT out MATCHES "\\[FEHLER\\] Töne: [^\n]* — nie gespielt: spell_" OR
   NOT out MATCHES "\n=== 1 FEHLER ===\n")
  list(APPEND problems "--sabotage-audio-guard: status ${status}, output:\n${out}")
endif()

# The capsule capture into the user folder (no folder given): five files.
run_program(out status --kapsel)
string(REGEX MATCHALL "\\[kapsel\\] [^\n]*" shots "${out}")
list(LENGTH shots count)
if(NOT status STREQUAL "0" OR NOT count EQUAL 5 OR out MATCHES "FEHLER" OR NOT EXISTS "${user}/small_capsule_231x87.png")
  list(APPEND problems "--kapsel: status ${status}, output:\n${out}")
endif()

# The animation capture, told to quit after its done line: both lines, three
# clip names (each a word or empty), status 0, no save written.
execute_process(
  COMMAND env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen QV_ANIMCAP_QUIT=1
          "XDG_DATA_HOME=${WORK}/data" "HOME=${WORK}/home" "${ANIMCAP}"
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out
  ERROR_QUIET
  TIMEOUT 600)
if(NOT status STREQUAL "0" OR
   NOT out MATCHES "ANIMATION_ROUND2_CAPTURE build=release viewport=480x140 fighters=3\nANIMATION_ROUND2_DONE yorra=[a-z_0-9]* tessul=[a-z_0-9]* foe=[a-z_0-9]*\n")
  list(APPEND problems "quorvanth-animcap: status ${status}, output:\n${out}")
endif()
if(EXISTS "${user}/save.json")
  list(APPEND problems "the animation capture wrote save.json")
endif()

file(SHA256 "${user}/settings.cfg" cfg_after)
if(NOT cfg_after STREQUAL cfg_before)
  list(APPEND problems "settings.cfg changed")
endif()
if(problems)
  string(REPLACE ";" "\n" text "${problems}")
  message(FATAL_ERROR "${text}")
endif()
