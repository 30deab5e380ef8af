# find_package(zemril-gps): the imported target zemril-gps::zemril-gps, the shared library
# with the public headers on its include path (<zemril-gps/ZEMRilGps.h> and the radio client
# interface's headers beside it). It needs no other package: liblog and libdl are the
# library's own dependencies.
include(${CMAKE_CURRENT_LIST_DIR}/zemril-gps-targets.cmake)
