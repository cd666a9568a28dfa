# Native half: the portable core, the packer, the X11 hack, the tools, the native
# tests, and the drivers of the sanitized twin and of the Windows sub-build.
include(ExternalProject)
find_package(PNG REQUIRED)
if(BUILD_TESTING)
  find_package(GTest)
  zintra_require_found(GTest_FOUND "GoogleTest" libgtest-dev BUILD_TESTING)
  enable_testing()
endif()

# The portable core alone, in both builds; a program that runs savers links
# zintra_saver_engine, which adds the packed sheet and the build's heap.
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
if(BUILD_TESTING)
  add_test(NAME pack.bad_input
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/pack/bad-input.sh $<TARGET_FILE:zintra-pack> ${CMAKE_SOURCE_DIR}/assets/sheet.png)
endif()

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

# What a program that runs savers links: the core, the packed sheet and this build's heap.
add_library(zintra_saver_engine INTERFACE)
target_link_libraries(zintra_saver_engine INTERFACE zintra_core zintra_sheet_data zintra_portable_heap)

# The tools; the tests run them, so they come with the tests.
if(ZINTRA_TOOLS)
  add_subdirectory(tools/render)
  add_subdirectory(tools/soak)
  # The art pipeline runs on the build machine's own libraries, never sanitized.
  if(NOT ZINTRA_SANITIZED)
    add_subdirectory(tools/art)
  endif()
endif()

# The hacks' portable part comes with the tests too: the native tests cover it.
if(ZINTRA_X11 OR ZINTRA_WAYLAND OR BUILD_TESTING)
  add_subdirectory(posix)
  add_subdirectory(x11)
  add_subdirectory(wayland)
endif()
if(BUILD_TESTING)
  add_subdirectory(tests/native)
endif()
# The browser page, and its tests in Chromium.
if(ZINTRA_WEB AND NOT ZINTRA_SANITIZED)
  add_subdirectory(web)
endif()

# The sanitized build stops here: its own tests and the fuzz targets, no Windows half.
if(ZINTRA_SANITIZED)
  add_subdirectory(tests/fuzz)
  return()
endif()
if(ZINTRA_SANITIZED_TWIN)
  include(cmake/sanitized_build.cmake)
endif()
if(ZINTRA_WINDOWS)
  include(cmake/windows_subbuild.cmake)
endif()

# `cmake --build build --target uninstall` takes away what `cmake --install` wrote.
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${CMAKE_BINARY_DIR}/install_manifest.txt
    -DFOLDERS=${CMAKE_BINARY_DIR}/install_folders.txt -P ${CMAKE_SOURCE_DIR}/cmake/uninstall.cmake
  COMMENT "Removing what the install wrote"
  VERBATIM)

if(BUILD_TESTING AND ZINTRA_X11)
  add_subdirectory(tests/x11)
  add_subdirectory(tests/packaging)
endif()
if(BUILD_TESTING)
  add_subdirectory(tests/wayland)
endif()
if(ZINTRA_TOOLS)
  add_subdirectory(benchmarks)
endif()
# No front end keeps mutable state at namespace scope: its objects, read after the build.
if(BUILD_TESTING)
  set(ZINTRA_FRONT_END_OBJECTS)
  if(TARGET zintra)
    list(APPEND ZINTRA_FRONT_END_OBJECTS $<TARGET_FILE:zintra_x11_front> $<TARGET_OBJECTS:zintra>)
  endif()
  if(TARGET zintra-wayland)
    list(APPEND ZINTRA_FRONT_END_OBJECTS $<TARGET_OBJECTS:zintra-wayland>)
  endif()
  if(ZINTRA_WINDOWS AND NOT ZINTRA_SANITIZED)
    foreach(library zintra_win32 zintra_default_saver_proc zintra_host_parts)
      list(APPEND ZINTRA_FRONT_END_OBJECTS ${CMAKE_BINARY_DIR}/windows/lib${library}.a)
    endforeach()
    list(APPEND ZINTRA_FRONT_END_OBJECTS ${CMAKE_BINARY_DIR}/windows/CMakeFiles/zintra.dir/objects.a)
  endif()
  if(ZINTRA_FRONT_END_OBJECTS)
    add_test(NAME native.front_end_state
      COMMAND bash ${CMAKE_SOURCE_DIR}/tests/layers/front-end-state.sh ${ZINTRA_FRONT_END_OBJECTS}
      COMMAND_EXPAND_LISTS)
  endif()
endif()
# The documents against the tree, its programs' --help and its ctest list.
if(BUILD_TESTING)
  add_subdirectory(tests/docs)
endif()
# Several monitors on Xorg's dummy driver, against the render tool's virtual screen:
# zintra --root with the X11 hack, the saver under Wine with the Windows half.
if(BUILD_TESTING AND (ZINTRA_X11 OR ZINTRA_WINDOWS))
  add_subdirectory(tests/multimonitor)
endif()
