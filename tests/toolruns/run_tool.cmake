# Runs one headless tool mode of the program in a fresh user folder and home
# and checks it as the player would see it: the exit status, the key lines of
# its output, and that the run left every file of the user folder as it was
# (a tool run reads the player's save but never writes it).
#   -DPROGRAM=<binary> -DWORK=<scratch folder> -DARGS=<arguments, split by "|">
#   -DEXPECT=<expectation file> [-DSTATUS=<exit status, default 0>]
#   [-DSTREAM=stderr: the expectation file is matched against stderr, not stdout]
#   [-DSAVE_MAKER=<make_save binary> -DSAVE_SEED=<seed> -DSAVE_SECONDS=<play>]
# The expectation file: one regular expression per line, each matching one
# whole output line, in this order (other lines may stand between them);
# "<empty line>" matches an empty line, "lines N" asks for exactly N output
# lines, and "# " starts a comment.
if(NOT DEFINED STATUS)
  set(STATUS 0)
endif()
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/data" "${WORK}/config" "${WORK}/home")
set(user_dir "${WORK}/data/quorvanth")

if(SAVE_SEED)
  execute_process(COMMAND "${SAVE_MAKER}" "${user_dir}/save.json" "${SAVE_SEED}" "${SAVE_SECONDS}"
                  RESULT_VARIABLE made ERROR_VARIABLE made_err)
  if(NOT made STREQUAL "0")
    message(FATAL_ERROR "make_save failed (${made}): ${made_err}")
  endif()
  execute_process(COMMAND touch -d @1577836800 "${user_dir}/save.json")
endif()

# Every file under the scratch folder with its checksum and modification
# time (set far back first, so that a rewrite of the same bytes shows too).
function(snapshot out_var)
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${WORK}" "${WORK}/data/*" "${WORK}/config/*" "${WORK}/home/*")
  list(SORT files)
  set(text "")
  foreach(f IN LISTS files)
    file(SHA256 "${WORK}/${f}" sum)
    file(TIMESTAMP "${WORK}/${f}" stamp "%s" UTC)
    string(APPEND text "${f} ${sum} ${stamp}\n")
  endforeach()
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

# The lines of a text, without their line ends, as a list that brackets and
# semicolons inside a line cannot break: each line is stored in its own variable.
function(split_lines text prefix count_var)
  set(n 0)
  while(NOT text STREQUAL "")
    string(FIND "${text}" "\n" at)
    if(at EQUAL -1)
      set(line "${text}")
      set(text "")
    else()
      string(SUBSTRING "${text}" 0 ${at} line)
      math(EXPR rest "${at} + 1")
      string(SUBSTRING "${text}" ${rest} -1 text)
    endif()
    set(${prefix}_${n} "${line}" PARENT_SCOPE)
    math(EXPR n "${n} + 1")
  endwhile()
  set(${count_var} ${n} PARENT_SCOPE)
endfunction()

snapshot(before)
string(REPLACE "|" ";" args "${ARGS}")
execute_process(
  COMMAND env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen "XDG_DATA_HOME=${WORK}/data"
          "XDG_CONFIG_HOME=${WORK}/config" "HOME=${WORK}/home" "${PROGRAM}" ${args}
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  TIMEOUT 600)
file(WRITE "${WORK}/out.txt" "${out}")
snapshot(after)

set(problems)
if(NOT status STREQUAL "${STATUS}")
  list(APPEND problems "exit status ${status} (want ${STATUS})")
endif()
if(NOT before STREQUAL after)
  list(APPEND problems "the user folder changed:\n--- before\n${before}--- after\n${after}")
endif()

if(STREAM STREQUAL "stderr")
  split_lines("${err}" got got_count)
else()
  split_lines("${out}" got got_count)
endif()
file(READ "${EXPECT}" expect_text)
split_lines("${expect_text}" want want_count)
set(next 0)
set(w 0)
while(w LESS want_count)
  set(pattern "${want_${w}}")
  math(EXPR w "${w} + 1")
  if(pattern STREQUAL "" OR pattern MATCHES "^# ")
    continue()
  endif()
  if(pattern MATCHES "^lines ([0-9]+)$")
    if(NOT got_count EQUAL CMAKE_MATCH_1)
      list(APPEND problems "${got_count} output lines (want ${CMAKE_MATCH_1})")
    endif()
    continue()
  endif()
  set(found FALSE)
  while(next LESS got_count)
    set(line "${got_${next}}")
    math(EXPR next "${next} + 1")
    if(pattern STREQUAL "<empty line>")
      if(line STREQUAL "")
        set(found TRUE)
        break()
      endif()
    elseif(line MATCHES "^(${pattern})$")
      set(found TRUE)
      break()
    endif()
  endwhile()
  if(NOT found)
    list(APPEND problems "no line (after the earlier ones) matches: ${pattern}")
    break()
  endif()
endwhile()

if(problems)
  string(REPLACE ";" "\n" text "${problems}")
  message(FATAL_ERROR "${PROGRAM} ${ARGS}:\n${text}\n(output in ${WORK}/out.txt)\n${err}")
endif()
