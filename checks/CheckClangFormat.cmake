# Fails naming every tracked C and C++ file of SOURCE_DIR that clang-format would change,
# with the root .clang-format; the fix is `clang-format -i` on each.
#
# -DCLANG_FORMAT=... -DSOURCE_DIR=... [-DGIT=...]
# The files are those git tracks; outside a git checkout, those under SOURCE_DIR but its
# build trees.

execute_process(COMMAND ${CLANG_FORMAT} --version OUTPUT_VARIABLE version)
if(NOT version MATCHES "version 14\\.")
    message(FATAL_ERROR "the tree is formatted by clang-format 14; ${CLANG_FORMAT} is: ${version}")
endif()

set(files "")
if(GIT AND EXISTS ${SOURCE_DIR}/.git)
    execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} ls-files -- *.c *.cpp *.h
        OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "git ls-files failed in ${SOURCE_DIR}")
    endif()
    string(REGEX REPLACE "\n$" "" listing "${listing}")
    string(REPLACE "\n" ";" files "${listing}")
else()
    file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR}
        ${SOURCE_DIR}/*.c ${SOURCE_DIR}/*.cpp ${SOURCE_DIR}/*.h)
    list(FILTER files EXCLUDE REGEX "^(build[^/]*|out)/")
endif()
list(LENGTH files n)
if(n EQUAL 0)
    message(FATAL_ERROR "no C or C++ file found under ${SOURCE_DIR}")
endif()

set(unformatted "")
foreach(file IN LISTS files)
    execute_process(COMMAND ${CLANG_FORMAT} --dry-run --Werror ${file}
        WORKING_DIRECTORY ${SOURCE_DIR} OUTPUT_QUIET ERROR_QUIET RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        list(APPEND unformatted ${file})
    endif()
endforeach()

if(unformatted)
    list(JOIN unformatted "\n  " listed)
    list(JOIN unformatted " " args)
    message(FATAL_ERROR "not as clang-format writes them:\n  ${listed}\n"
        "(fix with: clang-format -i ${args})")
endif()
message(STATUS "${n} C and C++ files, each as clang-format writes it")
