# Records a run of the program and replays the recording, each in a scratch working folder of its
# own, then compares the two:
#   cmake -DWRITER=<disc writer> -DPROGRAM=<citydrive> -DEDITOR=<citydrive_joylog_edit> -DDISC=<dir>
#         -DOUT=<dir> -DFRAMES=<n> "-DARGS=<option;...>" "-DCAPTURE_ARGS=<option;...>"
#         [-DINPUT_TEXT=<text>] [-DEDIT=cut|change:<ACTION>] [-DTIMEOUT=<s>] [-DDISC_OPTION=<option>]
#         [-DCARD_HOLDS=<text;...>] -P run_replay.cmake
# Both runs are headless with --frames FRAMES and ARGS (@DIR@ stands for the run's own folder, so
# "--video;png:@DIR@/frames" writes its frames there); the capture also takes CAPTURE_ARGS (its
# input: INPUT_TEXT, "|" between lines, is written to input.txt in its folder) and --record
# capture.jlg, the replay --replay replay.jlg and nothing of the capture's input. The capture must
# say it captured the recording's size. Then, by EDIT:
#   (none)          the replay reads the whole recording; the closing reports ("citydrive: " lines)
#                   are the same, and the two frames folders (when there are frames) hold the same
#                   file names with the same bytes
#   cut             the replay gets the first half of the recording (whole entries) and reads it to
#                   its end; then the game goes on live for the rest of the frames
#   change:ACTION   the first recorded ACTION with a value is recorded as 0: the replay stops at the
#                   checksums of one of the three frames after it, the vehicles' sum being wrong (said
#                   with --debug-print): a steer moves the car a step later
# Neither run leaves a recording it was not asked for. DISC_OPTION is one more option for the disc
# writer. With CARD_HOLDS each run has an empty memory-card folder of its own (@CARD@ in ARGS, card/
# in the run's folder): the capture's slot A image holds each text after it, and the replay, whose
# card answers come from the recording, holds none of them (only the blank image the host puts in an
# empty folder).
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/write_disc.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/run_limit.cmake)
file(REMOVE_RECURSE "${OUT}")
set(capture_dir "${OUT}/capture")
set(replay_dir "${OUT}/replay")
file(MAKE_DIRECTORY "${capture_dir}/frames" "${replay_dir}/frames")
citydrive_write_disc("${WRITER}" "${DISC}" ${DISC_OPTION})
if(CARD_HOLDS)
    file(MAKE_DIRECTORY "${capture_dir}/card" "${replay_dir}/card")
endif()
if(INPUT_TEXT)
    string(REPLACE "|" "\n" input "${INPUT_TEXT}")
    file(WRITE "${capture_dir}/input.txt" "${input}\n")
endif()

# One run in its folder; sets <prefix>_out (all it printed) and <prefix>_report (its "citydrive: "
# lines).
function(run_in prefix dir options)
    string(REPLACE "@DIR@" "${dir}" options "${options}")
    string(REPLACE "@CARD@" "${dir}/card" options "${options}")
    citydrive_run_limit(limit)
    execute_process(COMMAND "${PROGRAM}" --disc "${DISC}" --headless --frames ${FRAMES} ${options}
                    WORKING_DIRECTORY "${dir}" RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err ${limit})
    message("${prefix}:\n${out}${err}")
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "the ${prefix} exited with ${status}")
    endif()
    if(NOT "${out}${err}" MATCHES "citydrive: ${FRAMES} frames")
        message(FATAL_ERROR "the ${prefix} did not run its ${FRAMES} frames")
    endif()
    string(REGEX MATCHALL "citydrive: [^\n]*" report "${out}${err}")
    set(${prefix}_out "${out}${err}" PARENT_SCOPE)
    set(${prefix}_report "${report}" PARENT_SCOPE)
endfunction()

# The files a run left in its folder, its frames among them.
function(left_in dir variable)
    file(GLOB_RECURSE files RELATIVE "${dir}" "${dir}/*")
    list(SORT files)
    set(${variable} "${files}" PARENT_SCOPE)
endfunction()

run_in(capture "${capture_dir}" "${ARGS};${CAPTURE_ARGS};--record;capture.jlg")
file(SIZE "${capture_dir}/capture.jlg" size)
if(NOT capture_out MATCHES "citydrive input: captured ${size} bytes into \"capture\\.jlg\"")
    message(FATAL_ERROR "the capture does not say it wrote the ${size} bytes of capture.jlg")
endif()

set(replay_args "${ARGS};--replay;replay.jlg")
set(expect_read "${size} of ${size} bytes of \"replay\\.jlg\": the replay ran to its end")
if(NOT EDIT)
    file(COPY_FILE "${capture_dir}/capture.jlg" "${replay_dir}/replay.jlg")
elseif(EDIT STREQUAL "cut")
    math(EXPR half "${size} / 2")
    execute_process(COMMAND "${EDITOR}" "${capture_dir}/capture.jlg" "${replay_dir}/replay.jlg" cut ${half}
                    RESULT_VARIABLE edited OUTPUT_VARIABLE said)
    if(NOT edited EQUAL 0 OR NOT said MATCHES "cut to ([0-9]+) bytes")
        message(FATAL_ERROR "the recording could not be cut: ${said}")
    endif()
    set(expect_read "${CMAKE_MATCH_1} of ${CMAKE_MATCH_1} bytes of \"replay\\.jlg\": the replay ran to its end")
elseif(EDIT MATCHES "^change:(.+)$")
    execute_process(COMMAND "${EDITOR}" "${capture_dir}/capture.jlg" "${replay_dir}/replay.jlg" change
                            ${CMAKE_MATCH_1} RESULT_VARIABLE edited OUTPUT_VARIABLE said)
    if(NOT edited EQUAL 0 OR NOT said MATCHES "the checksums of the next frames end at bytes ([0-9]+) ([0-9]+) ([0-9]+)")
        message(FATAL_ERROR "the recording could not be changed: ${said}")
    endif()
    message("${said}")
    set(expect_read "(${CMAKE_MATCH_1}|${CMAKE_MATCH_2}|${CMAKE_MATCH_3}) of ${size} bytes of \"replay\\.jlg\": the replay broke off before its end")
    list(APPEND replay_args --debug-print)
else()
    message(FATAL_ERROR "EDIT=${EDIT}: cut or change:ACTION")
endif()

run_in(replay "${replay_dir}" "${replay_args}")
if(NOT replay_out MATCHES "citydrive input: replayed ${expect_read}")
    message(FATAL_ERROR "the replay does not say it replayed ${expect_read}")
endif()

left_in("${capture_dir}" capture_left)
left_in("${replay_dir}" replay_left)
list(FILTER capture_left EXCLUDE REGEX "^(capture\\.jlg|input\\.txt|frames/.*)$")
if(CARD_HOLDS)
    list(FILTER capture_left EXCLUDE REGEX "^card/slot-a\\.card$")
    list(FILTER replay_left EXCLUDE REGEX "^card/slot-a\\.card$")
    foreach(text IN LISTS CARD_HOLDS)
        file(STRINGS "${capture_dir}/card/slot-a.card" found REGEX "${text}" LIMIT_COUNT 1)
        if(NOT found)
            message(FATAL_ERROR "the capture's card does not hold \"${text}\"")
        endif()
        file(STRINGS "${replay_dir}/card/slot-a.card" found REGEX "${text}" LIMIT_COUNT 1)
        if(found)
            message(FATAL_ERROR "the replay wrote \"${text}\" to its card")
        endif()
    endforeach()
endif()
list(FILTER replay_left EXCLUDE REGEX "^(replay\\.jlg|frames/.*)$")
if(capture_left OR replay_left)
    message(FATAL_ERROR "the runs left files they were not asked for: ${capture_left} ${replay_left}")
endif()

if(EDIT MATCHES "^change:")
    if(NOT replay_out MATCHES "VerifyJoylogChecksum: loop [0-9]+: the vehicles sum is")
        message(FATAL_ERROR "the replay did not stop on the vehicles' sum")
    endif()
elseif(NOT EDIT)
    if(NOT capture_report STREQUAL replay_report)
        message(FATAL_ERROR "the closing reports differ:\n${capture_report}\n${replay_report}")
    endif()
    file(GLOB frames RELATIVE "${capture_dir}/frames" "${capture_dir}/frames/*")
    file(GLOB replayed RELATIVE "${replay_dir}/frames" "${replay_dir}/frames/*")
    list(SORT frames)
    list(SORT replayed)
    if(NOT frames STREQUAL replayed)
        message(FATAL_ERROR "the frames differ by name:\n${frames}\n${replayed}")
    endif()
    foreach(name IN LISTS frames)
        execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${capture_dir}/frames/${name}"
                                "${replay_dir}/frames/${name}" RESULT_VARIABLE differ)
        if(NOT differ EQUAL 0)
            message(FATAL_ERROR "${name} differs between the capture and the replay")
        endif()
    endforeach()
    list(LENGTH frames count)
    message("the capture and the replay end alike, with ${count} identical frames")
endif()
