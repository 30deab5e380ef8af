# The protections Android's platform build gives vendor code, for everything this tree
# builds: the library, the emulated client library, the tool, and the tests and benchmarks
# that load them. Android.bp writes the same flags in libzemril-gps_defaults.
#
# Included from the root CMakeLists.txt before any target is defined, once ZEMRIL_SANITIZED
# is known.

# Stack canaries in every function with an array or an address taken.
set(ZEMRIL_HARDENING_COMPILE_FLAGS -fstack-protector-strong)
# On AArch64, return addresses signed (PAC) and indirect branches only to marked targets
# (BTI): both are instructions that cores without the features run as no-ops. The linker
# marks an executable or shared object for them (its GNU property note) only when every
# object in it carries the note, start files included; checks/check-elf says which do not.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
    list(APPEND ZEMRIL_HARDENING_COMPILE_FLAGS -mbranch-protection=standard)
endif()
# Also given to the callers the install tests build against the staged install, since they
# are code this tree writes too.
add_compile_options(${ZEMRIL_HARDENING_COMPILE_FLAGS})

# Checked buffer sizes in the libc calls, for optimised builds only: without the optimiser
# _FORTIFY_SOURCE checks nothing, and older glibc releases warn about it, which -Werror
# would make an error. Not under a sanitizer either: a fortified call that overflows
# aborts in glibc's checking variant before the sanitizer can report where and what. -U
# first: a compiler may define it already, and a redefinition to another level would warn.
# Level 2, as Android.bp sets it for the device build (docs/building.md, on the levels).
if(NOT ZEMRIL_SANITIZED)
    add_compile_options(
        "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
endif()

# Relocations resolved at load and their tables read-only from then on (full RELRO), no
# executable stack, and no relocations against code.
# Also given to the callers the install tests build against the staged install, since
# they are executables this tree writes too.
set(ZEMRIL_HARDENING_LINK_FLAGS -Wl,-z,relro -Wl,-z,now -Wl,-z,noexecstack -Wl,-z,text)
add_link_options(${ZEMRIL_HARDENING_LINK_FLAGS})
