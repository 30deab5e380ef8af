# Builds every module of SOURCE_DIR/Android.bp with mini-soong, from scratch, in OUT_DIR.
#
# mini-soong builds in its working folder and finds sources relative to the Android.bp, so
# OUT_DIR gets links to the source tree's folders and a copy of the Android.bp. Where
# mini-soong falls short of Soong, the closest it allows stands in:
#  - it skips cc_test modules, and its cc_binary rules lose the module's sources and
#    flags: the copy declares both kinds cc_library_shared, and each is linked as an
#    executable by that library rule less -shared, a cc_test with GoogleTest as Soong
#    links it;
#  - it drops -Werror from the flags: any warning in the build log fails the build;
#  - it compiles with $(CC): clang, Soong's compiler, so that the clang-only flags apply;
#  - it ignores stem: client/ gets the emulated client library under its device name,
#    libzemril-client.so, and no-client/ stays empty, for the tests to run against;
#  - it passes none of Soong's own defaults and reads neither cpp_std nor c_std nor rtti,
#    forcing -std=c++11 instead: the Makefile gets the defaults that Android.bp counts on
#    (-fno-exceptions, -fvisibility-inlines-hidden for C++, -Wl,--no-undefined unless
#    allow_undefined_symbols, -fno-rtti unless rtti), and each module the -std= that
#    Soong would give it (its cpp_std, else gnu++17; a module of C sources only its c_std,
#    else gnu11);
#  - it builds a cc_library_static only when asked, passes its compile -lstdc++ (which
#    clang warns about), and neither makes the modules that list it in static_libs wait
#    for it nor gives them its export_include_dirs: all four are mended;
#  - it needs every shared_libs entry as a file; Debian's liblog headers sit outside the
#    default include path, and the linker needs liblog's folder to resolve the library's
#    own dependencies when linking the tests.

cmake_minimum_required(VERSION 3.22)

file(REMOVE_RECURSE ${OUT_DIR})
file(MAKE_DIRECTORY ${OUT_DIR})

file(GLOB entries LIST_DIRECTORIES true RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*)
foreach(entry IN LISTS entries)
    if(IS_DIRECTORY ${SOURCE_DIR}/${entry} AND NOT entry MATCHES "^(build.*|out|\\..*)$")
        file(CREATE_LINK ${SOURCE_DIR}/${entry} ${OUT_DIR}/${entry} SYMBOLIC)
    endif()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/AndroidBp.cmake)
android_bp_read(${SOURCE_DIR}/Android.bp bp)
set(libraries "")
set(statics "")
set(executables "")
set(gtests "")
# Soong's defaults for the whole build, then those of each module.
set(soong_defaults "CFLAGS += -fno-exceptions\nCXXFLAGS += -fvisibility-inlines-hidden\n")
foreach(name IN LISTS bp_MODULES)
    set(type ${bp_${name}_TYPE})
    if(type STREQUAL "cc_library_shared")
        list(APPEND libraries ${name})
    elseif(type STREQUAL "cc_library_static")
        list(APPEND statics ${name})
    elseif(type MATCHES "^cc_(binary|test)$")
        list(APPEND executables ${name})
        android_bp_value(bp ${name} gtest gtest)
        if(type STREQUAL "cc_test" AND NOT gtest STREQUAL "false")
            list(APPEND gtests ${name})
        endif()
    else()
        continue()
    endif()
    android_bp_list(bp ${name} srcs srcs)
    set(cxx_srcs ${srcs})
    list(FILTER cxx_srcs INCLUDE REGEX "\\.(cpp|cc)$")
    if(cxx_srcs)
        android_bp_value(bp ${name} cpp_std std)
        if(std STREQUAL "")
            set(std gnu++17)
        endif()
        android_bp_value(bp ${name} rtti rtti)
        set(rtti_flag -fno-rtti)
        if(rtti STREQUAL "true")
            set(rtti_flag -frtti)
        endif()
        string(APPEND soong_defaults "${name}_CXXFLAGS += -std=${std} ${rtti_flag}\n")
    else()
        android_bp_value(bp ${name} c_std std)
        if(std STREQUAL "")
            set(std gnu11)
        endif()
        string(APPEND soong_defaults "${name}_CFLAGS += -std=${std}\n")
    endif()
    android_bp_list(bp ${name} static_libs static_libs)
    set(${name}_static_libs "")
    foreach(lib IN LISTS static_libs)
        string(APPEND soong_defaults "${name}_CXXFLAGS += $(${lib}_INCLUDES)\n")
        list(APPEND ${name}_static_libs ${lib}.a)
    endforeach()
    android_bp_value(bp ${name} allow_undefined_symbols allow_undefined)
    if(NOT allow_undefined STREQUAL "true")
        string(APPEND soong_defaults "${name}_LDFLAGS += -Wl,--no-undefined\n")
    endif()
endforeach()
file(READ ${SOURCE_DIR}/Android.bp bp)
string(REGEX REPLACE "(^|\n)cc_(binary|test) {" "\\1cc_library_shared {" bp "${bp}")
file(WRITE ${OUT_DIR}/Android.bp "${bp}")

execute_process(COMMAND ${MINI_SOONG} Android.bp mini-soong.mk
    WORKING_DIRECTORY ${OUT_DIR} ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT err STREQUAL "")
    message(FATAL_ERROR "mini-soong failed on Android.bp:\n${err}")
endif()
file(READ ${OUT_DIR}/mini-soong.mk mk)
foreach(library IN LISTS statics)
    string(REPLACE "$(${library}_CXXFLAGS)  -lstdc++" "$(${library}_CXXFLAGS)" mk "${mk}")
endforeach()
file(WRITE ${OUT_DIR}/mini-soong.mk "${mk}")

set(extra "\n# Added for this build, see checks/MiniSoongBuild.cmake.\nCC = ${CC}\n")
string(APPEND extra "${soong_defaults}")
string(APPEND extra "CPPFLAGS += -isystem /usr/include/android\n")
string(APPEND extra "LDFLAGS += -Wl,-rpath-link,/usr/lib/${MULTIARCH}/android\n")
set(targets "")
foreach(library IN LISTS statics)
    list(APPEND targets ${library}.a)
endforeach()
foreach(library IN LISTS libraries)
    list(APPEND targets ${library}.so)
endforeach()
# Each executable links by mini-soong's own rule for it as a library, less the -shared
# and the SONAME.
foreach(exe IN LISTS executables)
    set(so_rule "${exe}.so.$(${exe}_soversion):")
    string(FIND "${mk}" "\n${so_rule}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "no rule for ${exe} in the mini-soong Makefile")
    endif()
    string(SUBSTRING "${mk}" ${at} -1 rule)
    string(REGEX MATCH "^\n[^\n]*\n\t[^\n]*" rule "${rule}")
    string(REPLACE "\n${so_rule}" "\n${exe}:" rule "${rule}")
    if(${exe}_static_libs)
        list(JOIN ${exe}_static_libs " " waits_for)
        string(REGEX REPLACE "^(\n[^\n]*)" "\\1 ${waits_for}" rule "${rule}")
    endif()
    string(REPLACE " -shared -Wl,-soname,${exe}.so.$(${exe}_somajor)" "" rule "${rule}")
    if(exe IN_LIST gtests)
        # Where mini-soong puts a module's static libraries: before the shared ones.
        string(REPLACE " -o $@ " " -o $@ -lgtest_main -lgtest " rule "${rule}")
    endif()
    string(APPEND extra "${rule}\n")
    list(APPEND targets ${exe})
endforeach()
file(APPEND ${OUT_DIR}/mini-soong.mk "${extra}")

# A make of its own: no job server or level inherited from a make that runs CTest.
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=MAKEFLAGS --unset=MAKELEVEL --unset=MFLAGS
        make -f mini-soong.mk -j 2 ${targets}
    WORKING_DIRECTORY ${OUT_DIR} OUTPUT_VARIABLE log ERROR_VARIABLE log RESULT_VARIABLE rc)
file(WRITE ${OUT_DIR}/build.log "${log}")
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the mini-soong build failed:\n${log}")
endif()
if(log MATCHES "warning:")
    message(FATAL_ERROR "the mini-soong build warned (Soong builds with -Werror):\n${log}")
endif()
file(MAKE_DIRECTORY ${OUT_DIR}/client ${OUT_DIR}/no-client)
file(CREATE_LINK ../libzemril-client-emulator.so ${OUT_DIR}/client/libzemril-client.so SYMBOLIC)
message(STATUS "built with mini-soong: ${targets}")
