# Runs the program headless on a freshly written quick-race disc and checks how the run ended:
#   cmake -DWRITER=<disc writer> -DPROGRAM=<citydrive> -DDISC=<dir> -DFRAMES=<n> -DEXPECT=<regex>
#         "-DARGS=<option;option...>" -P run_program.cmake
# Fails unless both programs exit 0 and the program's output matches EXPECT.
file(REMOVE_RECURSE "${DISC}")
execute_process(COMMAND "${WRITER}" "${DISC}" RESULT_VARIABLE written)
if(NOT written EQUAL 0)
    message(FATAL_ERROR "the disc writer failed (${written})")
endif()
execute_process(COMMAND "${PROGRAM}" --disc "${DISC}" --headless --frames ${FRAMES} ${ARGS}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the program exited with ${status}")
endif()
if(NOT "${out}${err}" MATCHES "${EXPECT}")
    message(FATAL_ERROR "the run did not end as expected: ${EXPECT}")
endif()
