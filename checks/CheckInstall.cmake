# Installs BUILD_DIR into DESTDIR (a folder inside the build tree) and checks what landed:
# exactly the library in LIBDIR and the headers in INCLUDEDIR/zemril-gps (both absolute, under the
# install prefix), the library's SONAME, a run path that does not point into the build
# tree, and installed headers that compile on their own.

file(REMOVE_RECURSE ${DESTDIR})
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${DESTDIR} ${CMAKE_COMMAND} --install ${BUILD_DIR}
    OUTPUT_VARIABLE install_out ERROR_VARIABLE install_out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cmake --install failed:\n${install_out}")
endif()

set(headers ZEMRilGps.h RilClientHelper.h RilClientHelperDLImpl.h RilClientApi.h
    RilClientTypes.h)
set(expected ${LIBDIR}/libzemril-gps.so)
foreach(h IN LISTS headers)
    list(APPEND expected ${INCLUDEDIR}/zemril-gps/${h})
endforeach()
file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE ${DESTDIR} ${DESTDIR}/*)
list(TRANSFORM installed PREPEND /)
list(SORT installed)
list(SORT expected)
if(NOT installed STREQUAL expected)
    string(REPLACE ";" "\n  " installed_text "${installed}")
    string(REPLACE ";" "\n  " expected_text "${expected}")
    message(FATAL_ERROR "installed files differ\nexpected:\n  ${expected_text}\n"
        "installed:\n  ${installed_text}")
endif()

set(library ${DESTDIR}${LIBDIR}/libzemril-gps.so)
execute_process(COMMAND ${READELF} -d ${library} OUTPUT_VARIABLE dynamic RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${READELF} failed on ${library}")
endif()
if(NOT dynamic MATCHES "\\(SONAME\\)[^\n]*\\[libzemril-gps\\.so\\]")
    message(FATAL_ERROR "SONAME is not libzemril-gps.so:\n${dynamic}")
endif()
string(FIND "${dynamic}" "${BUILD_DIR}" build_dir_at)
if(NOT build_dir_at EQUAL -1)
    message(FATAL_ERROR "the installed library refers to the build tree:\n${dynamic}")
endif()

# Each installed header compiles with nothing but the installed folder on the include path;
# the public header also as C11.
set(probe_dir ${DESTDIR}-probe)
file(REMOVE_RECURSE ${probe_dir})
foreach(h IN LISTS headers)
    file(WRITE ${probe_dir}/${h}.cpp "#include <zemril-gps/${h}>\n")
    set(compilers "${CXX_COMPILER}|c++17|${h}.cpp")
    if(h STREQUAL "ZEMRilGps.h")
        file(WRITE ${probe_dir}/${h}.c "#include <zemril-gps/${h}>\n")
        list(APPEND compilers "${C_COMPILER}|c11|${h}.c")
    endif()
    foreach(entry IN LISTS compilers)
        string(REPLACE "|" ";" entry "${entry}")
        list(GET entry 0 compiler)
        list(GET entry 1 std)
        list(GET entry 2 source)
        execute_process(
            COMMAND ${compiler} -std=${std} -Wall -Wextra -Werror -pedantic -fsyntax-only
                -I${DESTDIR}${INCLUDEDIR} ${probe_dir}/${source}
            OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
        if(NOT rc EQUAL 0)
            message(FATAL_ERROR "installed ${h} does not compile on its own (${std}):\n${out}")
        endif()
    endforeach()
endforeach()

list(LENGTH installed n)
message(STATUS "${n} files installed, as expected")
