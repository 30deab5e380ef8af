# Every installed public header compiles on its own and together with the others, with
# nothing but the installed include folder (INCLUDEDIR) on the include path and no warning
# under -Wall -Wextra -pedantic: the C headers (C_HEADERS) as C99, C11 and C++17, the C++
# ones (CXX_HEADERS) as C++17. WORK_DIR holds the probes.

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

# Compiles a file that includes `headers`, in `language` (C or CXX) under `std`.
function(probe name language std headers)
    set(text "")
    foreach(h IN LISTS headers)
        string(APPEND text "#include <zemril-gps/${h}>\n")
    endforeach()
    # C forbids an empty unit, which a header of macros alone would leave.
    string(APPEND text "typedef int zemril_probe_unit;\n")
    if(language STREQUAL "C")
        set(source ${WORK_DIR}/${name}.${std}.c)
        set(compiler ${C_COMPILER})
    else()
        set(source ${WORK_DIR}/${name}.${std}.cpp)
        set(compiler ${CXX_COMPILER})
    endif()
    file(WRITE ${source} "${text}")
    execute_process(
        COMMAND ${compiler} -std=${std} -Wall -Wextra -Werror -pedantic -fsyntax-only
            -I${INCLUDEDIR} ${source}
        OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(SEND_ERROR "${name} does not compile cleanly as ${std}:\n${text}${out}")
    endif()
endfunction()

foreach(h IN LISTS C_HEADERS)
    probe(${h} C c99 ${h})
    probe(${h} C c11 ${h})
    probe(${h} CXX c++17 ${h})
endforeach()
foreach(h IN LISTS CXX_HEADERS)
    probe(${h} CXX c++17 ${h})
endforeach()
probe(c-headers-together C c99 "${C_HEADERS}")
probe(c-headers-together C c11 "${C_HEADERS}")
probe(all-headers-together CXX c++17 "${C_HEADERS};${CXX_HEADERS}")
