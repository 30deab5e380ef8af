# valgrind's memcheck, the whole of its configuration. `ctest -T memcheck` runs every test
# under it with the options below (make test-memcheck), failing a test on any error or
# lost block, and leaves out the tests each folder names with zemril_skip_under_memcheck;
# the Memcheck tests check that the only block the library leaves at exit is its helper
# singleton.
if(ZEMRIL_VALGRIND_USABLE)
    # Tests whose threads wait for each other by spinning need the fair scheduler.
    # memcheck.supp holds what is no fault of the code under test. Which leaks are shown
    # is each run's own choice.
    set(ZEMRIL_MEMCHECK_OPTIONS --fair-sched=yes --error-exitcode=1 --leak-check=full
        --errors-for-leak-kinds=definite,indirect,possible --num-callers=40
        --suppressions=${CMAKE_CURRENT_LIST_DIR}/memcheck.supp)

    get_target_property(ZEMRIL_LIBRARY_SOURCES zemril-gps SOURCES)
    foreach(suite BadInputAtTheInterface ClientFaults Concurrency)
        add_test(NAME Memcheck.OnlyTheHelperStaysReachable.${suite}
            COMMAND ${CMAKE_COMMAND}
                -DVALGRIND=${ZEMRIL_VALGRIND}
                "-DVALGRIND_OPTIONS=${ZEMRIL_MEMCHECK_OPTIONS}"
                -DTEST_BINARY=$<TARGET_FILE:zemril_tests>
                -DFILTER=${suite}.*
                -DEMULATOR_DIR=${ZEMU_FULL_DIR}
                -DLOG=${CMAKE_CURRENT_BINARY_DIR}/memcheck-${suite}.log
                "-DLIBRARY_SOURCES=${ZEMRIL_LIBRARY_SOURCES}"
                -DSCENARIO_VARIABLE=${ZEMRIL_SCENARIO_VARIABLE}
                -P ${CMAKE_CURRENT_LIST_DIR}/CheckReachable.cmake)
        # It runs valgrind itself.
        zemril_skip_under_memcheck(Memcheck.OnlyTheHelperStaysReachable.${suite})
    endforeach()
    # Fifty load-open-close-unload cycles leave the one helper and lose nothing.
    add_test(NAME Memcheck.OnlyTheHelperStaysReachable.UnloadCycles
        COMMAND ${CMAKE_COMMAND}
            -DVALGRIND=${ZEMRIL_VALGRIND}
            "-DVALGRIND_OPTIONS=${ZEMRIL_MEMCHECK_OPTIONS}"
            -DTEST_BINARY=$<TARGET_FILE:zemril_unload_tests>
            -DFILTER=Unload.FiftyLoadOpenCloseUnloadCyclesCreateOneHelper
            -DEMULATOR_DIR=${ZEMRIL_LIBRARY_AND_EMULATOR}
            -DLOG=${CMAKE_CURRENT_BINARY_DIR}/memcheck-UnloadCycles.log
            "-DLIBRARY_SOURCES=${ZEMRIL_LIBRARY_SOURCES}"
            -DSCENARIO_VARIABLE=${ZEMRIL_SCENARIO_VARIABLE}
            -P ${CMAKE_CURRENT_LIST_DIR}/CheckReachable.cmake)
    zemril_skip_under_memcheck(Memcheck.OnlyTheHelperStaysReachable.UnloadCycles)

    # ctest -T memcheck reads its command from DartConfiguration.tcl.
    list(JOIN ZEMRIL_MEMCHECK_OPTIONS " " options)
    file(WRITE ${CMAKE_BINARY_DIR}/DartConfiguration.tcl
        "MemoryCheckCommand: ${ZEMRIL_VALGRIND}\n"
        "MemoryCheckCommandOptions: ${options} --show-leak-kinds=definite,indirect,possible\n")
    # And what it leaves out from CTestCustom.cmake, written once every folder has named
    # its tests.
    function(zemril_write_memcheck_skips)
        get_property(skipped GLOBAL PROPERTY ZEMRIL_MEMCHECK_SKIPPED)
        list(JOIN skipped "\n    " skipped)
        file(WRITE ${CMAKE_BINARY_DIR}/CTestCustom.cmake
            "set(CTEST_CUSTOM_MEMCHECK_IGNORE\n    ${skipped}\n)\n")
    endfunction()
    cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL zemril_write_memcheck_skips)
endif()
