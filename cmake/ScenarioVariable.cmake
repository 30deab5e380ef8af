# ZEMRIL_SCENARIO_VARIABLE: the environment variable that names the emulated modem's
# scenario, read from its one home, common/ScenarioLanguage.h, for the tests' environments.
set(zemril_scenario_header ${CMAKE_CURRENT_LIST_DIR}/../common/ScenarioLanguage.h)
file(STRINGS ${zemril_scenario_header} zemril_scenario_define
    REGEX "^#define ZEMRIL_SCENARIO_VARIABLE \"[A-Z_]+\"$")
if(NOT zemril_scenario_define)
    message(FATAL_ERROR "no ZEMRIL_SCENARIO_VARIABLE in ${zemril_scenario_header}")
endif()
string(REGEX REPLACE ".*\"([A-Z_]+)\"$" "\\1" ZEMRIL_SCENARIO_VARIABLE "${zemril_scenario_define}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${zemril_scenario_header})
