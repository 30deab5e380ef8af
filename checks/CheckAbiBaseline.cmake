# Fails when the committed ABI baseline BASELINE is not, byte for byte, what abidw writes
# for LIBRARY with FLAGS (a blank-separated string): what `make abi-baseline` would write.
# The ABI may well be the same (Abi.HostLibraryMatchesTheBaseline says): then the baseline
# was written from an older tree, or by hand, and is rewritten with `make abi-baseline`.

separate_arguments(flags UNIX_COMMAND "${FLAGS}")
execute_process(COMMAND ${ABIDW} ${flags} --out-file ${OUT} ${LIBRARY}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "abidw failed (${rc}):\n${out}")
endif()
file(READ ${BASELINE} committed)
file(READ ${OUT} written)
if(NOT committed STREQUAL written)
    message(FATAL_ERROR "abi/libzemril-gps.abi is not what `make abi-baseline` writes for "
        "this tree (${OUT}); when abidiff finds the ABI unchanged, run make abi-baseline "
        "and commit the result")
endif()
message(STATUS "the committed baseline is what make abi-baseline writes")
