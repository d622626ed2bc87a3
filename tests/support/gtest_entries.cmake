# Writes the CTest entries of a GoogleTest program, read from the program's own list of tests, so
# that every new test file and suite registers itself. Included by CTest before it runs the tests
# (see citydrive_add_gtest_entries in tests/CMakeLists.txt), with these variables set:
#   TEST_EXECUTABLE  the test program
#   TEST_ARGS        arguments that every entry passes to it
#   TEST_ENVIRONMENT variables (NAME=VALUE) that the listing and every entry run with
#   TEST_PROPERTIES  properties that every entry gets (set_tests_properties pairs)
#   TEST_SHARDS      folder=N pairs: the folder's tests run in N shards, whatever their count
#   TEST_GROUPS      name=folder,folder,... pairs: quick folders that share one entry, named so
#   TEST_OWN_ENVIRONMENT  Suite=NAME=VALUE items: an own-process suite's entry runs with NAME set
#                    so in place of the common environment's value
#   TEST_ENTRY_FILE  the CTest file to write
#   TEST_CMAKE_COMMAND  cmake, which sets the listing's environment
#
# One entry per test folder runs all the suites of the folder in one process. Its *DeathTest
# suites (GoogleTest's convention) run there too: GoogleTest runs them before every other suite,
# shuffled or not, and each death statement runs in a child process of its own. A suite named
# *OwnProcessTest gets an entry of its own: it cannot share its process (its source says why).

# Appends to script (and names) the entry that runs the tests matching filter.
function(citydrive_append_gtest_entry entry filter)
    string(APPEND script "add_test([==[${entry}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${filter}]==]")
    foreach(arg IN LISTS TEST_ARGS)
        string(APPEND script " [==[${arg}]==]")
    endforeach()
    string(APPEND script ")\n")
    string(APPEND names " [==[${entry}]==]")
    set(script "${script}" PARENT_SCOPE)
    set(names "${names}" PARENT_SCOPE)
endfunction()

function(citydrive_write_gtest_entries)
    get_filename_component(list_file "${TEST_ENTRY_FILE}" DIRECTORY)
    set(list_file "${list_file}/citydrive_tests_list.json")
    execute_process(COMMAND "${TEST_CMAKE_COMMAND}" -E env ${TEST_ENVIRONMENT}
                            "${TEST_EXECUTABLE}" --gtest_list_tests "--gtest_output=json:${list_file}"
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output TIMEOUT 60)
    if(NOT result EQUAL 0 OR NOT EXISTS "${list_file}")
        message(FATAL_ERROR "Listing the tests of ${TEST_EXECUTABLE} failed (${result}):\n${output}")
    endif()

    # The list is GoogleTest's JSON, one field a line. Brackets and ';' would split CMake lists
    # their own way, so they become plain characters before the text is cut into lines.
    file(READ "${list_file}" text)
    string(REPLACE ";" "," text "${text}")
    string(REPLACE "[" "<" text "${text}")
    string(REPLACE "]" ">" text "${text}")
    string(REPLACE "\n" ";" lines "${text}")

    set(suite "")
    set(in_tests FALSE)
    set(files "")
    set(own "")
    foreach(line IN LISTS lines)
        if(line MATCHES "\"testsuite\": <")
            set(in_tests TRUE)
        elseif(line MATCHES "^ *>,?$")
            set(in_tests FALSE)
        elseif(NOT in_tests AND line MATCHES "\"name\": \"(.*)\",?$")
            string(REPLACE "\\/" "/" suite "${CMAKE_MATCH_1}")
            set(suite_placed FALSE)
        elseif(in_tests AND line MATCHES "\"file\": \"(.*)\",?$")
            # The entry is named by the file's folder: tests/base/chunk_test.cpp runs in base;
            # an own-process suite's entry also names its file (base/chunk_test:SuiteOwnProcessTest).
            string(REPLACE "\\/" "/" path "${CMAKE_MATCH_1}")
            string(REPLACE "\\\\" "/" path "${path}")
            get_filename_component(topic "${path}" NAME_WE)
            get_filename_component(folder "${path}" DIRECTORY)
            get_filename_component(folder "${folder}" NAME)
            set(entry "${folder}")
            foreach(pair IN LISTS TEST_GROUPS)
                if(pair MATCHES "^([^=]+)=(.*)$")
                    set(group "${CMAKE_MATCH_1}")
                    string(REPLACE "," ";" members "${CMAKE_MATCH_2}")
                    list(FIND members "${folder}" member)
                    if(member GREATER -1)
                        set(entry "${group}")
                    endif()
                endif()
            endforeach()
            string(MAKE_C_IDENTIFIER "${entry}" key)
            if(suite MATCHES "OwnProcessTest$")
                if(NOT suite_placed)
                    list(APPEND own "${folder}/${topic}:${suite}")
                endif()
            else()
                if(NOT DEFINED suites_${key})
                    list(APPEND files "${entry}")
                    set(tests_${key} 0)
                endif()
                if(NOT suite_placed)
                    list(APPEND suites_${key} "${suite}.*")
                endif()
                math(EXPR tests_${key} "${tests_${key}} + 1")
            endif()
            set(suite_placed TRUE)
        endif()
    endforeach()

    # Own-process entries first: they are among the slowest, and CTest starts them first before
    # it has timings of its own.
    set(script "# Written by gtest_entries.cmake from the list of ${TEST_EXECUTABLE}\n")
    set(names "")
    foreach(entry IN LISTS own)
        string(REGEX REPLACE "^[^:]*:" "" suite "${entry}")
        citydrive_append_gtest_entry("${entry}" "${suite}.*")
    endforeach()
    # A folder of more than kShardTests tests is split into shards of GoogleTest's own sharding,
    # so that no one process holds up the run: each shard is an entry of its own. TEST_SHARDS
    # overrides the count for folders whose tests take much more or less time than most.
    set(kShardTests 100)
    set(sharded "")
    foreach(entry IN LISTS files)
        string(MAKE_C_IDENTIFIER "${entry}" key)
        list(JOIN suites_${key} ":" filter)
        math(EXPR shards "(${tests_${key}} + ${kShardTests} - 1) / ${kShardTests}")
        foreach(pair IN LISTS TEST_SHARDS)
            if(pair MATCHES "^([^=]+)=([1-9][0-9]*)$" AND CMAKE_MATCH_1 STREQUAL entry)
                set(shards ${CMAKE_MATCH_2})
            endif()
        endforeach()
        if(shards LESS_EQUAL 1)
            citydrive_append_gtest_entry("${entry}" "${filter}")
        else()
            math(EXPR last "${shards} - 1")
            foreach(shard RANGE ${last})
                math(EXPR number "${shard} + 1")
                citydrive_append_gtest_entry("${entry}.${number}of${shards}" "${filter}")
                list(APPEND sharded "${entry}.${number}of${shards}|${shard}|${shards}")
            endforeach()
        endif()
    endforeach()
    if(names)
        set(properties "")
        if(TEST_ENVIRONMENT)
            string(APPEND properties " ENVIRONMENT [==[${TEST_ENVIRONMENT}]==]")
        endif()
        foreach(property IN LISTS TEST_PROPERTIES)
            string(APPEND properties " [==[${property}]==]")
        endforeach()
        if(properties)
            string(APPEND script "set_tests_properties(${names} PROPERTIES${properties})\n")
        endif()
        foreach(item IN LISTS TEST_OWN_ENVIRONMENT)
            if(NOT item MATCHES "^([^=]+)=(([^=]+)=.*)$")
                continue()
            endif()
            set(own_suite "${CMAKE_MATCH_1}")
            set(own_setting "${CMAKE_MATCH_2}")
            set(own_name "${CMAKE_MATCH_3}")
            set(environment ${TEST_ENVIRONMENT})
            list(FILTER environment EXCLUDE REGEX "^${own_name}=")
            list(APPEND environment "${own_setting}")
            foreach(entry IN LISTS own)
                if(entry MATCHES ":${own_suite}$")
                    string(APPEND script "set_tests_properties([==[${entry}]==] PROPERTIES ENVIRONMENT [==[${environment}]==])\n")
                endif()
            endforeach()
        endforeach()
        foreach(item IN LISTS sharded)
            string(REPLACE "|" ";" parts "${item}")
            list(GET parts 0 entry)
            list(GET parts 1 shard)
            list(GET parts 2 shards)
            set(environment ${TEST_ENVIRONMENT} GTEST_TOTAL_SHARDS=${shards} GTEST_SHARD_INDEX=${shard})
            string(APPEND script "set_tests_properties([==[${entry}]==] PROPERTIES ENVIRONMENT [==[${environment}]==])\n")
        endforeach()
    endif()
    file(WRITE "${TEST_ENTRY_FILE}" "${script}")
endfunction()

citydrive_write_gtest_entries()
