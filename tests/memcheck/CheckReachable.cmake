# Runs the test executable under valgrind's memcheck for one gtest filter and checks what
# is left at exit: no error and no lost block at all, and of the blocks still reachable,
# exactly one allocated by the library itself, the RilClientHelperDLImpl singleton that
# it never destroys. What the test bench and the emulator keep on purpose is not the
# library's and is not looked at.
#
# -DVALGRIND=... -DVALGRIND_OPTIONS=<memcheck's options, ;-separated> -DTEST_BINARY=...
# -DFILTER=... -DLOG=... -DEMULATOR_DIR=<the library search path: the emulator's folder,
# and the library's for a test that loads it by name> -DLIBRARY_SOURCES=<the library's
# source files, ;-separated> -DSCENARIO_VARIABLE=<the emulated modem's scenario variable>
# The emulated modem plays nothing, as in the other tests.

execute_process(
    COMMAND ${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${EMULATOR_DIR} ${SCENARIO_VARIABLE}=
        ${VALGRIND} ${VALGRIND_OPTIONS} --show-leak-kinds=all --log-file=${LOG}
            ${TEST_BINARY} --gtest_filter=${FILTER}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
    file(READ ${LOG} log)
    message(FATAL_ERROR "valgrind reports errors, or the test failed (${rc}):\n${out}\n${log}")
endif()

# A frame of the library's own code, as valgrind prints it with debug information.
set(library_frame "")
foreach(src IN LISTS LIBRARY_SOURCES)
    get_filename_component(name ${src} NAME)
    string(REPLACE "." "\\." name "${name}")
    list(APPEND library_frame "\\(${name}:[0-9]+\\)")
endforeach()
string(REPLACE ";" "|" library_frame "${library_frame}")
set(allocator "(malloc|calloc|realloc|memalign|posix_memalign|aligned_alloc|operator new)")

# Walk the loss records: a header line, then its frames, allocator first.
file(STRINGS ${LOG} lines)
set(record "")
set(site_found FALSE)
set(library_records "")
foreach(line IN LISTS lines)
    if(line MATCHES "==[0-9]+== +([0-9,]+ bytes in [0-9,]+ blocks) are (still reachable|possibly lost|definitely lost|indirectly lost)")
        set(record "${CMAKE_MATCH_1} ${CMAKE_MATCH_2}")
        set(site_found FALSE)
    elseif(record AND NOT site_found AND line MATCHES "==[0-9]+== +(at|by) 0x[0-9A-F]+: (.*)$")
        set(frame "${CMAKE_MATCH_2}")
        if(NOT frame MATCHES "^${allocator}")
            # The first frame past the allocator: where the block was asked for.
            set(site_found TRUE)
            if(frame MATCHES "${library_frame}")
                list(APPEND library_records "${record}, at ${frame}")
            endif()
        endif()
    elseif(NOT line MATCHES "==[0-9]+== +(at|by) ")
        set(record "")
    endif()
endforeach()

list(LENGTH library_records n)
string(REPLACE ";" "\n  " listed "${library_records}")
if(NOT n EQUAL 1 OR NOT listed MATCHES
        "^[0-9,]+ bytes in 1 blocks still reachable, at RilClientHelperDLImpl::GetInstance\\(\\)")
    message(FATAL_ERROR "the library's blocks left at exit, wanted only its helper singleton:\n"
        "  ${listed}\n(full log: ${LOG})")
endif()
message(STATUS "left by the library: ${listed}")
