# Fails with bpfmt's diff when FILE is not in bpfmt's canonical form (bpfmt -d exits 0
# either way).
execute_process(COMMAND ${BPFMT} -d ${FILE}
    OUTPUT_VARIABLE diff ERROR_VARIABLE diff RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT diff STREQUAL "")
    message(FATAL_ERROR "${FILE} is not as bpfmt writes it (fix with: bpfmt -w ${FILE})\n${diff}")
endif()
