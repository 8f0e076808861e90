# Runs `quorvanth --selftest` offscreen with a fresh user folder and home and
# checks its end: exit status 0, "SELFTEST failures=0", and the skip lines
# exactly those of the committed list (a family that lands removes its lines).
#   -DPROGRAM=<binary> -DWORK=<scratch folder> -DSKIPS=<skip list file>
#   -DPACKAGE=<package folder to stage, empty: run from the build tree>
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/home" "${WORK}/data")
set(extra_env)
if(PACKAGE)
  # The packaged branch: a staged copy of the package, no source tree.
  file(COPY "${PACKAGE}/" DESTINATION "${WORK}/package")
  list(APPEND extra_env "QV_PACKAGE_ROOT=${WORK}/package" "QUORVANTH_SOURCE_TREE=none")
endif()
execute_process(
  COMMAND env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen
          "XDG_DATA_HOME=${WORK}/data" "HOME=${WORK}/home" ${extra_env} "${PROGRAM}" --selftest
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  TIMEOUT 300)
file(WRITE "${WORK}/out.txt" "${out}")
set(problems)
if(NOT status STREQUAL "0")
  list(APPEND problems "exit status ${status} (want 0)")
endif()
if(NOT out MATCHES "\nSELFTEST failures=0\n$")
  list(APPEND problems "no closing line \"SELFTEST failures=0\"")
endif()
string(REGEX MATCHALL "\n  \\[FEHLER\\] [^\n]*" failed "${out}")
foreach(line IN LISTS failed)
  string(STRIP "${line}" line)
  list(APPEND problems "failed: ${line}")
endforeach()
# The run writes only the self-check files: never the player's save,
# settings or lock (the user folder starts empty).
foreach(name IN ITEMS save.json save.bak.json settings.cfg instance.lock)
  file(GLOB_RECURSE written "${WORK}/data/*/${name}")
  if(written)
    list(APPEND problems "the player's ${name} was written: ${written}")
  endif()
endforeach()
# A tool run leaves the user folder as it found it: whatever the checks
# wrote there (their save pair, its rescue copies, the broken file, the
# settings test file) is gone again, so the folder holds no file at all.
file(GLOB_RECURSE left_behind LIST_DIRECTORIES false "${WORK}/data/*")
if(left_behind)
  string(REPLACE ";" "\n  " left_text "${left_behind}")
  list(APPEND problems "the run left files in the user folder:\n  ${left_text}")
endif()
string(REGEX MATCHALL "  \\[SKIP\\] [^\n]*" skips "${out}")
file(STRINGS "${SKIPS}" listed ENCODING UTF-8)
set(expected)
foreach(line IN LISTS listed)
  if(line MATCHES "^packaged:(  \\[SKIP\\] .*)$")
    if(PACKAGE)
      list(APPEND expected "${CMAKE_MATCH_1}")
    endif()
  elseif(line MATCHES "^  \\[SKIP\\] ")
    list(APPEND expected "${line}")
  endif()
endforeach()
if(NOT "${skips}" STREQUAL "${expected}")
  string(REPLACE ";" "\n" got_text "${skips}")
  string(REPLACE ";" "\n" want_text "${expected}")
  list(APPEND problems "skip lines differ from ${SKIPS}:\n--- got\n${got_text}\n--- want\n${want_text}")
endif()
if(problems)
  string(REPLACE ";" "\n" text "${problems}")
  message(FATAL_ERROR "${text}\n(output in ${WORK}/out.txt)\n${err}")
endif()
