# Compares the defined dynamic symbols of LIBRARY with the list in EXPECTED, one mangled
# name per line ('#' starts a comment). Fails on anything missing or extra.

execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
    OUTPUT_VARIABLE nm_out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
endif()

set(actual "")
string(REPLACE "\n" ";" nm_lines "${nm_out}")
foreach(line IN LISTS nm_lines)
    # "<address> <type> <name>"
    if(line MATCHES "^[0-9a-fA-F]* +[A-Za-z] +([^ ]+)$")
        list(APPEND actual "${CMAKE_MATCH_1}")
    endif()
endforeach()

file(STRINGS ${EXPECTED} expected_lines)
set(expected "")
foreach(line IN LISTS expected_lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
        continue()
    endif()
    list(APPEND expected "${line}")
endforeach()

list(SORT actual)
list(SORT expected)
set(missing ${expected})
list(REMOVE_ITEM missing ${actual})
set(extra ${actual})
list(REMOVE_ITEM extra ${expected})

if(missing OR extra)
    string(REPLACE ";" "\n  " missing_text "${missing}")
    string(REPLACE ";" "\n  " extra_text "${extra}")
    message(FATAL_ERROR "exported symbols differ from ${EXPECTED}\n"
        "missing:\n  ${missing_text}\nextra:\n  ${extra_text}")
endif()
list(LENGTH actual n)
message(STATUS "${n} exported symbols, as listed")
