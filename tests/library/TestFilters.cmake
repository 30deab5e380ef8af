# Which tests of the GoogleTest suite run against which radio client library, as gtest
# filters, for every build that runs the suite: the CMake trees (tests/CMakeLists.txt) and
# the one built from Android.bp (checks/CMakeLists.txt). The tests' suite names say it.

# No client library on the search path at all.
set(ZEMRIL_NO_CLIENT_FILTER "NoClientLibrary*")
# A client library lacking one entry point, then one lacking it and all after it: each
# test's parameter names the entry point.
set(ZEMRIL_MISSING_FILTER "MissingEntryPoint/*")
set(ZEMRIL_MISSING_FROM_FILTER "MissingFrom/*")
# A client library that is not the emulator: one that loads only when bound lazily, and one
# linked without nodelete (tests/library/clients/).
set(ZEMRIL_UNRESOLVABLE_FILTER "UnresolvableClientLibrary*")
set(ZEMRIL_UNPINNED_FILTER "UnpinnedClientLibrary*")
# Everything else: the complete emulator.
set(ZEMRIL_FULL_CLIENT_FILTER
    "-${ZEMRIL_NO_CLIENT_FILTER}:${ZEMRIL_MISSING_FILTER}:${ZEMRIL_MISSING_FROM_FILTER}:${ZEMRIL_UNRESOLVABLE_FILTER}:${ZEMRIL_UNPINNED_FILTER}")
