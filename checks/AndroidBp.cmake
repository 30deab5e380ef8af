# Reads the modules of an Android.bp in bpfmt's layout, which AndroidBp.IsFormattedAsBpfmtWritesIt
# holds it to: a module starts in column 0 and ends with "}" in column 0, its own properties
# are indented by four spaces, and a list of more than one element has one element a line.
# Comment lines are dropped first.

# Sets <prefix>_MODULES to the names of the modules in file order and, for each module
# <name>, <prefix>_<name>_TYPE (cc_defaults, cc_library_shared, ...) and <prefix>_<name>_TEXT.
function(android_bp_read file prefix)
    file(READ ${file} bp)
    string(REGEX REPLACE "(^|\n) *//[^\n]*" "" bp "${bp}")
    string(REGEX MATCHALL "(^|\n)[a-z_]+ {\n(    [^\n]*\n|\n)*}" modules "${bp}")
    set(names "")
    foreach(module IN LISTS modules)
        string(REGEX MATCH "[a-z_]+" type "${module}")
        if(NOT module MATCHES "\n    name: \"([^\"]+)\",")
            message(FATAL_ERROR "a ${type} module without a name in ${file}")
        endif()
        set(name ${CMAKE_MATCH_1})
        list(APPEND names ${name})
        set(${prefix}_${name}_TYPE ${type} PARENT_SCOPE)
        set(${prefix}_${name}_TEXT "${module}" PARENT_SCOPE)
    endforeach()
    set(${prefix}_MODULES ${names} PARENT_SCOPE)
endfunction()

# Sets <out> to the strings of the module's own list property <property> (empty when unset).
function(android_bp_own_list text property out)
    set(items "")
    if(text MATCHES "\n    ${property}: \\[([^]\n]*)\\],")
        set(body "${CMAKE_MATCH_1}")
    elseif(text MATCHES "\n    ${property}: \\[\n((        [^\n]*\n)*)    \\],")
        set(body "${CMAKE_MATCH_1}")
    else()
        set(body "")
    endif()
    string(REGEX MATCHALL "\"[^\"]*\"" quoted "${body}")
    foreach(q IN LISTS quoted)
        string(REGEX REPLACE "^\"(.*)\"$" "\\1" q "${q}")
        list(APPEND items "${q}")
    endforeach()
    set(${out} ${items} PARENT_SCOPE)
endfunction()

# Sets <out> to the list property <property> of module <name> as Soong sees it: the lists
# of its defaults modules, then its own.
function(android_bp_list prefix name property out)
    set(items "")
    android_bp_own_list("${${prefix}_${name}_TEXT}" defaults defaults)
    foreach(d IN LISTS defaults)
        android_bp_list(${prefix} ${d} ${property} inherited)
        list(APPEND items ${inherited})
    endforeach()
    android_bp_own_list("${${prefix}_${name}_TEXT}" ${property} own)
    list(APPEND items ${own})
    set(${out} ${items} PARENT_SCOPE)
endfunction()

# Sets <out> to the scalar property <property> of module <name> (a string without its
# quotes, or true/false), its own or else its defaults' first; empty when unset.
function(android_bp_value prefix name property out)
    set(text "${${prefix}_${name}_TEXT}")
    if(text MATCHES "\n    ${property}: \"?([^\",\n]*)\"?,")
        set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
        return()
    endif()
    android_bp_own_list("${text}" defaults defaults)
    foreach(d IN LISTS defaults)
        android_bp_value(${prefix} ${d} ${property} value)
        if(NOT value STREQUAL "")
            set(${out} "${value}" PARENT_SCOPE)
            return()
        endif()
    endforeach()
    set(${out} "" PARENT_SCOPE)
endfunction()
