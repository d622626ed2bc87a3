# The time limit of one run of a program started by run_program.cmake or run_replay.cmake. CTest
# ends the whole script at the test's TIMEOUT (-DTIMEOUT=<s>, the same figure), and then nothing
# the program printed would be shown; a run stopped a little before that is printed as far as it
# went and fails saying it ran out of time.
string(TIMESTAMP citydrive_run_started "%s")

# Sets variable to the execute_process arguments that bound the next run (none without TIMEOUT).
function(citydrive_run_limit variable)
    if(NOT TIMEOUT MATCHES "^[0-9]+$")
        set(${variable} "" PARENT_SCOPE)
        return()
    endif()
    string(TIMESTAMP now "%s")
    math(EXPR margin "${TIMEOUT} / 10 + 2")
    math(EXPR left "${TIMEOUT} - (${now} - ${citydrive_run_started}) - ${margin}")
    if(left LESS 1)
        set(left 1)
    endif()
    set(${variable} TIMEOUT ${left} PARENT_SCOPE)
endfunction()
