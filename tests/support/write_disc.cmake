# citydrive_write_disc(WRITER DISC [writer options...]): DISC holds what "WRITER DISC [options]"
# writes, afresh (an existing DISC is removed first). The writer reads nothing but its options and
# writes the same bytes every time, so each set of options is written once per writer build, into
# WRITER.discs/, and every run after that copies it: most program tests take the same disc, and
# writing it costs more processor time than a short run of the program. A writer that was rebuilt
# since writes its discs again. Include from a cmake -P script.
function(citydrive_write_disc writer disc)
    set(options ${ARGN})
    file(REMOVE_RECURSE "${disc}")
    # A damaged disc serves one test: it is written in place.
    if("--damage" IN_LIST options)
        execute_process(COMMAND "${writer}" "${disc}" ${options} RESULT_VARIABLE written OUTPUT_QUIET)
        if(NOT written EQUAL 0)
            message(FATAL_ERROR "the disc writer failed (${written})")
        endif()
        return()
    endif()
    string(MD5 key "${options}")
    set(cache "${writer}.discs/${key}")
    # Tests run in parallel: one writes a disc while the others that need it wait.
    file(LOCK "${cache}.lock" GUARD FUNCTION TIMEOUT 600 RESULT_VARIABLE locked)
    if(NOT locked EQUAL 0)
        message(FATAL_ERROR "the disc cache ${cache} could not be locked: ${locked}")
    endif()
    if(NOT EXISTS "${cache}/written" OR "${writer}" IS_NEWER_THAN "${cache}/written")
        file(REMOVE_RECURSE "${cache}")
        execute_process(COMMAND "${writer}" "${cache}/disc" ${options} RESULT_VARIABLE written OUTPUT_QUIET)
        if(NOT written EQUAL 0)
            file(REMOVE_RECURSE "${cache}")
            message(FATAL_ERROR "the disc writer failed (${written})")
        endif()
        # Written last: a cache that an interrupted writer left has no stamp and is written again.
        file(WRITE "${cache}/written" "${options}\n")
    endif()
    file(COPY "${cache}/disc/" DESTINATION "${disc}")
endfunction()
