# Installs BUILD_DIR into DESTDIR (a folder inside the build tree) and checks what landed:
# exactly the library in LIBDIR, the headers (C_HEADERS and CXX_HEADERS) in
# INCLUDEDIR/zemril-gps, the pkg-config file in LIBDIR/pkgconfig and the CMake package in
# LIBDIR/cmake/zemril-gps (LIBDIR and INCLUDEDIR absolute, under the install prefix), the
# library's SONAME, and nothing installed that points into the build tree. The targets file
# of the CMake package carries the build type's name (CONFIG, lower case).

file(REMOVE_RECURSE ${DESTDIR})
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${DESTDIR} ${CMAKE_COMMAND} --install ${BUILD_DIR}
    OUTPUT_VARIABLE install_out ERROR_VARIABLE install_out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cmake --install failed:\n${install_out}")
endif()

set(package_dir ${LIBDIR}/cmake/zemril-gps)
set(expected
    ${LIBDIR}/libzemril-gps.so
    ${LIBDIR}/pkgconfig/zemril-gps.pc
    ${package_dir}/zemril-gps-config.cmake
    ${package_dir}/zemril-gps-config-version.cmake
    ${package_dir}/zemril-gps-targets.cmake
    ${package_dir}/zemril-gps-targets-${CONFIG}.cmake
)
foreach(h IN LISTS C_HEADERS CXX_HEADERS)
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

# The package files are text: none names the build tree either.
foreach(file IN LISTS expected)
    if(file MATCHES "\\.(pc|cmake)$")
        file(READ ${DESTDIR}${file} text)
        string(FIND "${text}" "${BUILD_DIR}" build_dir_at)
        if(NOT build_dir_at EQUAL -1)
            message(FATAL_ERROR "installed ${file} refers to the build tree:\n${text}")
        endif()
    endif()
endforeach()

list(LENGTH installed n)
message(STATUS "${n} files installed, as expected")
