# Fails when a source file is compiled by the CMake build of a module and is not in the
# module's srcs in Android.bp, or the other way round, and names the file and the side it
# is missing from.
#
# CMake's side is what CMake itself reports: SOURCE_DIR is configured afresh in BUILD_DIR
# with a query for CMake's file API (codemodel-v2), whose reply lists each target's
# sources as CMake resolved them, generator expressions and all. Android.bp's side is each
# module's srcs, its defaults' included (checks/AndroidBp.cmake).

cmake_minimum_required(VERSION 3.22)

# Each module of Android.bp, with the CMake targets that compile the same sources.
set(module_map
    "libzemril-gps=zemril-gps"
    # The modem and the scenario parser are libraries of their own in CMake.
    "libzemril-client-emulator=zemril-client,zemu_modem,zemu_scenario"
    "libzemril-trace=zemril_trace"
    # The tool's main, and the rest of it, which the tool's tests link too.
    "zemril-gps=zemril-gps-tool,zemril_tool_core"
    # The library's tests and the emulator's, one executable each in CMake, and their
    # support libraries.
    "libzemril-gps_test=zemril_tests,zemril_emulator_tests,zemril_log_capture,zemril_emulator_control"
    "libzemril-gps_c_caller_test=zemril_c_caller"
)
# CMake's targets with no Android.bp module, on purpose.
set(cmake_only
    # The emulated client library lacking one entry point, or one and those after it:
    # the same sources as zemril-client, built once per entry point for the tests that
    # load them. Android.bp builds the complete one.
    "zemril-client-without-.*"
    # The tool's end-to-end tests, which start the built tool as a child process, and the
    # client libraries they put in the tool's way: a decoy in its working directory, a
    # stand-in for a device's library that is not the emulator, and one that floods it.
    "zemril_tool_tests"
    "zemril_tool_process"
    # trace's tests, which read the logs of the built tool's runs as child processes.
    "zemril_trace_tests"
    "zemril_trace_html_tests"
    "zemril_decoy_client"
    "zemril_stand_in_client"
    # The library's tests' own client libraries, each put on the search path of the tests
    # that need it: one that loads only when bound lazily, one that unmaps once closed.
    # The tests built from Android.bp run against the emulator and against none.
    "zemril_unresolvable_client"
    "zemril_unpinned_client"
    # The tool's flood: a client library that raises indications faster than the tool reads.
    "zemril_flood_client"
    # Unloading the library while the emulated modem still calls in: loads the library and
    # the emulator from the build tree by dlopen, in a process of its own per test.
    "zemril_unload_tests"
    # Heap use on the request and indication paths: replaces malloc for the process.
    "zemril_heap_tests"
    "zemril_heap_counter"
    # The benchmarks and their cases (Google Benchmark, valgrind's callgrind).
    "zemril_bench.*"
    # Archives written in memory with libarchive, for trace's input tests and its fuzz
    # target.
    "zemril_archive_writer"
    # The fuzz targets and their support library, in a clang fuzz tree only.
    "fuzz_.*"
    "zemril_fuzz_support"
    # GoogleTest, built from its sources in a cross build.
    "gtest"
    "gtest_main"
)

file(REMOVE_RECURSE ${BUILD_DIR})
set(api ${BUILD_DIR}/.cmake/api/v1)
file(WRITE ${api}/query/codemodel-v2 "")
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BUILD_DIR}
    OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "configuring ${SOURCE_DIR} failed:\n${out}")
endif()

file(GLOB index_files ${api}/reply/index-*.json)
list(GET index_files 0 index_file)
file(READ ${index_file} index)
string(JSON codemodel_file GET "${index}" reply codemodel-v2 jsonFile)
file(READ ${api}/reply/${codemodel_file} codemodel)
string(JSON targets GET "${codemodel}" configurations 0 targets)
string(JSON n_targets LENGTH "${targets}")

# cmake_<target>: the target's compiled sources that are not generated, relative to
# SOURCE_DIR, for each target that has any.
set(cmake_targets "")
math(EXPR last "${n_targets} - 1")
foreach(i RANGE ${last})
    string(JSON name GET "${targets}" ${i} name)
    string(JSON target_file GET "${targets}" ${i} jsonFile)
    file(READ ${api}/reply/${target_file} target)
    string(JSON sources ERROR_VARIABLE no_sources GET "${target}" sources)
    if(no_sources)
        continue()
    endif()
    set(compiled "")
    string(JSON n_sources LENGTH "${sources}")
    math(EXPR last_source "${n_sources} - 1")
    foreach(j RANGE ${last_source})
        string(JSON source GET "${sources}" ${j})
        string(JSON group ERROR_VARIABLE not_compiled GET "${source}" compileGroupIndex)
        string(JSON generated ERROR_VARIABLE not_generated GET "${source}" isGenerated)
        if(not_compiled OR generated)
            continue()
        endif()
        string(JSON path GET "${source}" path)
        list(APPEND compiled ${path})
    endforeach()
    if(compiled)
        list(APPEND cmake_targets ${name})
        set(cmake_${name} ${compiled})
    endif()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/AndroidBp.cmake)
android_bp_read(${SOURCE_DIR}/Android.bp bp)

set(problems "")
set(mapped_targets "")
set(mapped_modules "")
foreach(entry IN LISTS module_map)
    string(REPLACE "=" ";" entry "${entry}")
    list(GET entry 0 module)
    list(GET entry 1 target_names)
    string(REPLACE "," ";" target_names "${target_names}")
    list(APPEND mapped_modules ${module})
    list(APPEND mapped_targets ${target_names})
    if(NOT module IN_LIST bp_MODULES)
        string(APPEND problems "Android.bp has no module ${module}\n")
        continue()
    endif()
    android_bp_list(bp ${module} srcs bp_sources)
    set(cmake_sources "")
    foreach(t IN LISTS target_names)
        if(NOT t IN_LIST cmake_targets)
            string(APPEND problems "CMake has no target ${t} with sources\n")
        endif()
        list(APPEND cmake_sources ${cmake_${t}})
    endforeach()
    list(JOIN target_names ", " cmake_side)
    foreach(f IN LISTS cmake_sources)
        if(NOT f IN_LIST bp_sources)
            string(APPEND problems
                "${f}: in CMake's ${cmake_side}, missing from Android.bp's ${module}\n")
        endif()
    endforeach()
    foreach(f IN LISTS bp_sources)
        if(NOT f IN_LIST cmake_sources)
            string(APPEND problems
                "${f}: in Android.bp's ${module}, missing from CMake's ${cmake_side}\n")
        endif()
    endforeach()
endforeach()

# Every module and every target is accounted for: a new one is either mapped or exempt.
foreach(module IN LISTS bp_MODULES)
    if(NOT bp_${module}_TYPE STREQUAL "cc_defaults" AND NOT module IN_LIST mapped_modules)
        string(APPEND problems "Android.bp's ${module} has no CMake targets in the map of "
            "checks/CheckSourceLists.cmake\n")
    endif()
endforeach()
list(JOIN cmake_only "|" cmake_only_regex)
foreach(t IN LISTS cmake_targets)
    if(NOT t IN_LIST mapped_targets AND NOT t MATCHES "^(${cmake_only_regex})$")
        string(APPEND problems "CMake's ${t} is neither mapped to an Android.bp module nor "
            "listed as CMake's only in checks/CheckSourceLists.cmake\n")
    endif()
endforeach()

if(NOT problems STREQUAL "")
    message(FATAL_ERROR "the source lists of CMake and Android.bp differ:\n${problems}")
endif()
list(LENGTH mapped_modules n)
message(STATUS "the ${n} modules of Android.bp compile what CMake compiles for them")
