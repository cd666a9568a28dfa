# The product version comes from project() alone; this header hands it to the code, the
# version block and the tests. zintra_version carries its include folder.
configure_file(${CMAKE_SOURCE_DIR}/cmake/zintra_version.h.in ${CMAKE_BINARY_DIR}/version/zintra_version.h @ONLY)
add_library(zintra_version INTERFACE)
target_include_directories(zintra_version INTERFACE ${CMAKE_BINARY_DIR}/version)
