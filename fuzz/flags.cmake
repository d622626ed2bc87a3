# Flags of the fuzz build (CITYDRIVE_FUZZ): everything is compiled by clang with libFuzzer's
# coverage hooks, AddressSanitizer and UBSan; the targets alone link libFuzzer's driver.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "The fuzz build needs clang: configure with -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang")
endif()
add_compile_options(-O1 -gline-tables-only -fsanitize=fuzzer-no-link,address,undefined
                    -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)
# Fields kept for the allocator's record layout, unused by this build's code: clang alone warns.
list(APPEND CITYDRIVE_WARNINGS -Wno-unused-private-field)
