# Builds a positioning stack's two callers, tests/library/CCaller.c (C11) and
# tests/install/consumer/CxxCaller.cpp (C++17), against the install staged in STAGE under PREFIX,
# and runs them with no radio client library on the search path. VIA says how they find
# the library:
#  - pkg-config: compiled and linked with `PKG_CONFIG --cflags --libs zemril-gps` alone,
#    the stage read through PKG_CONFIG_SYSROOT_DIR;
#  - cmake: the CMake project in tests/install/consumer, find_package(zemril-gps) with
#    CMAKE_PREFIX_PATH naming the staged prefix, configured with GENERATOR and the build's
#    compilers (and TOOLCHAIN_FILE, when cross compiling).
# The callers run under EMULATOR when one is given (a cross build), with the staged
# LIBDIR as the only library search path. WORK_DIR holds what is built.

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(c_caller ${SOURCE_DIR}/tests/library/CCaller.c)
set(consumer_dir ${SOURCE_DIR}/tests/install/consumer)

# COMPILE_FLAGS and LINK_FLAGS: the tree's hardening flags, ;-separated, for the callers as
# for the tree.
string(REPLACE ";" " " COMPILE_FLAGS_TEXT "${COMPILE_FLAGS}")
string(REPLACE ";" " " LINK_FLAGS_TEXT "${LINK_FLAGS}")

function(run_checked what)
    execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        list(JOIN ARGN " " command)
        message(FATAL_ERROR "${what} failed (${rc}):\n${command}\n${out}")
    endif()
    set(out "${out}" PARENT_SCOPE)
endfunction()

if(VIA STREQUAL "pkg-config")
    set(ENV{PKG_CONFIG_SYSROOT_DIR} ${STAGE})
    # The stage's .pc files only, not the host's.
    set(ENV{PKG_CONFIG_LIBDIR} ${STAGE}${LIBDIR}/pkgconfig)
    unset(ENV{PKG_CONFIG_PATH})
    run_checked("pkg-config --modversion" ${PKG_CONFIG} --modversion zemril-gps)
    string(STRIP "${out}" version)
    if(NOT version STREQUAL VERSION)
        message(FATAL_ERROR "pkg-config gives version ${version}, not ${VERSION}")
    endif()
    run_checked("pkg-config --cflags --libs" ${PKG_CONFIG} --cflags --libs zemril-gps)
    separate_arguments(flags UNIX_COMMAND "${out}")
    set(warnings -Wall -Wextra -Werror -pedantic)
    run_checked("compiling the C caller" ${C_COMPILER} -std=c11 ${warnings} ${COMPILE_FLAGS}
        ${c_caller} ${flags} ${LINK_FLAGS} -o ${WORK_DIR}/c_consumer)
    run_checked("compiling the C++ caller" ${CXX_COMPILER} -std=c++17 ${warnings}
        ${COMPILE_FLAGS} ${consumer_dir}/CxxCaller.cpp ${flags} ${LINK_FLAGS}
        -o ${WORK_DIR}/cxx_consumer)
    set(binaries ${WORK_DIR}/c_consumer ${WORK_DIR}/cxx_consumer)
elseif(VIA STREQUAL "cmake")
    set(build ${WORK_DIR}/build)
    set(args -S ${consumer_dir} -B ${build} -G ${GENERATOR}
        -DCMAKE_PREFIX_PATH=${STAGE}${PREFIX}
        -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
        "-DCMAKE_C_FLAGS=${COMPILE_FLAGS_TEXT}" "-DCMAKE_CXX_FLAGS=${COMPILE_FLAGS_TEXT}"
        "-DCMAKE_EXE_LINKER_FLAGS=${LINK_FLAGS_TEXT}")
    if(TOOLCHAIN_FILE)
        list(APPEND args -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN_FILE})
    endif()
    run_checked("configuring tests/install/consumer" ${CMAKE_COMMAND} ${args})
    # Found in the stage, not anywhere else the host may have one.
    file(STRINGS ${build}/CMakeCache.txt found REGEX "^zemril-gps_DIR:")
    if(NOT found MATCHES "=${STAGE}${LIBDIR}/cmake/zemril-gps$")
        message(FATAL_ERROR "find_package found zemril-gps outside the stage: ${found}")
    endif()
    run_checked("building tests/install/consumer" ${CMAKE_COMMAND} --build ${build})
    set(binaries ${build}/c_consumer ${build}/cxx_consumer)
else()
    message(FATAL_ERROR "VIA is pkg-config or cmake, not '${VIA}'")
endif()

set(ENV{LD_LIBRARY_PATH} ${STAGE}${LIBDIR})
foreach(binary IN LISTS binaries)
    run_checked("running ${binary}" ${EMULATOR} ${binary})
    message(STATUS "${out}")
endforeach()
