# Native half: the portable core, the build tools, the native tests, and the driver
# of the Windows sub-build whose tests run under Wine.
include(ExternalProject)
find_package(PNG REQUIRED)
find_package(GTest REQUIRED)
enable_testing()

add_library(zintra_core STATIC ${ZINTRA_CORE_SOURCES})
target_include_directories(zintra_core PUBLIC ${CMAKE_SOURCE_DIR})

# Tools and tests get the chain-of-blocks heap; the saver gets the platform heap.
add_library(zintra_portable_heap STATIC engine/scratch_heap_portable.cpp)
target_include_directories(zintra_portable_heap PUBLIC ${CMAKE_SOURCE_DIR})

# The Windows host's command-line rule is portable: tested here, built into the saver there.
add_library(zintra_command_line STATIC win32/command_line.cpp)
target_include_directories(zintra_command_line PUBLIC ${CMAKE_SOURCE_DIR})

add_library(zintra_lzss_encode STATIC tools/pack/lzss_encode.cpp)
target_include_directories(zintra_lzss_encode PUBLIC ${CMAKE_SOURCE_DIR})

# Indexed PNGs read back index for index: the packer, the render checks, the art checks.
add_library(zintra_indexed_png STATIC tools/png/indexed_png.cpp)
target_include_directories(zintra_indexed_png PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(zintra_indexed_png PUBLIC PNG::PNG)

add_executable(zintra-pack tools/pack/zintra_pack.cpp)
target_link_libraries(zintra-pack PRIVATE zintra_lzss_encode zintra_core zintra_portable_heap zintra_indexed_png)
add_test(NAME pack.bad_input
  COMMAND bash ${CMAKE_SOURCE_DIR}/tests/pack/bad-input.sh $<TARGET_FILE:zintra-pack> ${CMAKE_SOURCE_DIR}/assets/sheet.png)

# The committed indexed sheet becomes the packed record and palette table linked in.
set(ZINTRA_SHEET_SOURCE ${CMAKE_BINARY_DIR}/generated/packed_sheet.cpp)
add_custom_command(
  OUTPUT ${ZINTRA_SHEET_SOURCE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND zintra-pack ${CMAKE_SOURCE_DIR}/assets/sheet.png ${ZINTRA_SHEET_SOURCE}
  DEPENDS zintra-pack ${CMAKE_SOURCE_DIR}/assets/sheet.png
  COMMENT "Packing assets/sheet.png"
  VERBATIM)
# Only this target may own the generated source: two targets naming it would run the
# packer twice at once in a parallel build.
add_library(zintra_sheet_data STATIC ${ZINTRA_SHEET_SOURCE})
target_include_directories(zintra_sheet_data PUBLIC ${CMAKE_SOURCE_DIR})

if(EXISTS ${CMAKE_SOURCE_DIR}/tools/render/CMakeLists.txt)
  add_subdirectory(tools/render)
endif()
if(EXISTS ${CMAKE_SOURCE_DIR}/tools/art/CMakeLists.txt AND NOT ZINTRA_SANITIZED)
  add_subdirectory(tools/art)
endif()

add_subdirectory(tools/soak)
add_subdirectory(x11)
add_subdirectory(tests/native)

# The sanitized build stops here: its own tests and the fuzz targets, no Windows half.
if(ZINTRA_SANITIZED)
  add_subdirectory(tests/fuzz)
  return()
endif()
include(cmake/sanitized_build.cmake)

# The Windows half, configured with the cross toolchain against the sheet packed here.
ExternalProject_Add(windows
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${CMAKE_BINARY_DIR}/windows
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake
    -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
    -DZINTRA_SHEET_SOURCE=${ZINTRA_SHEET_SOURCE}
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  DEPENDS zintra_sheet_data
  USES_TERMINAL_BUILD ON)

add_subdirectory(tests/wine)
add_subdirectory(tests/x11)
add_subdirectory(tests/multimonitor)

add_subdirectory(benchmarks)
