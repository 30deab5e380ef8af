# Runs every test of the GoogleTest binary TEST that FILTER selects, each in a process of
# its own (as Soong's isolated: true does), with LIBRARY_PATH as the library search path.
# Fails on the first test that fails, with its output. The emulated modem stays silent
# (an empty scenario in SCENARIO_VARIABLE), as the tests expect.

execute_process(
    COMMAND ${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${LIBRARY_PATH}
        ${TEST} --gtest_list_tests "--gtest_filter=${FILTER}"
    OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${TEST} --gtest_list_tests failed")
endif()

# "Suite." lines, each followed by "  Test" lines (a parameterised one with a comment).
string(REPLACE "\n" ";" lines "${listing}")
set(names "")
foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ ]*\\.)")
        set(suite ${CMAKE_MATCH_1})
    elseif(line MATCHES "^  ([^ ]+)")
        list(APPEND names ${suite}${CMAKE_MATCH_1})
    endif()
endforeach()
list(LENGTH names n)
if(n EQUAL 0)
    message(FATAL_ERROR "no test of ${TEST} matches ${FILTER}")
endif()

foreach(name IN LISTS names)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${LIBRARY_PATH} ${SCENARIO_VARIABLE}=
            ${TEST} "--gtest_filter=${name}"
        OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${name} failed:\n${out}")
    endif()
endforeach()
message(STATUS "${n} tests passed, each in its own process")
