# Windows half: the saver zintra.scr and the Win32-layer tests, cross-compiled with
# mingw-w64 and linked statically so they need no DLL beyond the system's.
if(NOT ZINTRA_SHEET_SOURCE)
  message(FATAL_ERROR "ZINTRA_SHEET_SOURCE (the packed sheet made by the native build) is required")
endif()
enable_language(RC)
set(CMAKE_RC_FLAGS "${CMAKE_RC_FLAGS} -c 65001")
add_link_options(-static -static-libgcc -static-libstdc++)
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
# The same sources give the same bytes from any clone: no link time stamp, and the
# source, build and packed-sheet folders written as fixed names (the last match wins).
get_filename_component(ZINTRA_SHEET_DIR ${ZINTRA_SHEET_SOURCE} DIRECTORY)
add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}=zintra
  -ffile-prefix-map=${CMAKE_BINARY_DIR}=build -ffile-prefix-map=${ZINTRA_SHEET_DIR}=generated)
add_link_options(-Wl,--no-insert-timestamp)

# Each library links what it uses, so any order on a link line works. A program that
# runs savers links zintra_saver_engine, whose heap is the platform heap here; a test
# that links a stand-in heap of its own defines every heap function in an object file,
# which the linker prefers to the archive's, so the platform heap is then never pulled in.
add_library(zintra_platform_heap STATIC ${CMAKE_SOURCE_DIR}/win32/scratch_heap_win32.cpp)
target_include_directories(zintra_platform_heap PUBLIC ${CMAKE_SOURCE_DIR})

# The portable core alone, as in the native build.
add_library(zintra_core STATIC ${ZINTRA_CORE_SOURCES})
target_include_directories(zintra_core PUBLIC ${CMAKE_SOURCE_DIR})
add_library(zintra_sheet_data STATIC ${ZINTRA_SHEET_SOURCE})
target_include_directories(zintra_sheet_data PUBLIC ${CMAKE_SOURCE_DIR})
add_library(zintra_saver_engine INTERFACE)
target_link_libraries(zintra_saver_engine INTERFACE zintra_core zintra_sheet_data zintra_platform_heap)

# The default saver procedure and the pointer's start: the saver procedure hands it
# what it does not handle, and the host's modes set it up.
add_library(zintra_default_saver_proc STATIC ${CMAKE_SOURCE_DIR}/win32/default_saver_proc_win32.cpp)
target_include_directories(zintra_default_saver_proc PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(zintra_default_saver_proc PUBLIC zintra_saver_engine user32)

# The Win32 layer of the engine and the settings, without the host, so tests can put
# their own windows beside it.
add_library(zintra_win32 STATIC
  ${CMAKE_SOURCE_DIR}/win32/gdi_presenter_win32.cpp
  ${CMAKE_SOURCE_DIR}/win32/monitors_win32.cpp
  ${CMAKE_SOURCE_DIR}/win32/saver_proc_win32.cpp
  ${CMAKE_SOURCE_DIR}/win32/saver_platform_win32.cpp
  ${CMAKE_SOURCE_DIR}/win32/settings_store_win32.cpp
  ${CMAKE_SOURCE_DIR}/win32/config_dialog_win32.cpp
  ${CMAKE_SOURCE_DIR}/win32/dialog_layout_win32.cpp
  ${CMAKE_SOURCE_DIR}/win32/dialog_resources_win32.cpp)
target_link_libraries(zintra_win32 PUBLIC zintra_saver_engine zintra_version zintra_default_saver_proc gdi32 user32
  advapi32 winmm comctl32)

# The host's parts that tests use too (its modes among them); its entry point goes
# only into the saver.
add_library(zintra_host_parts STATIC
  ${CMAKE_SOURCE_DIR}/win32/command_line.cpp
  ${CMAKE_SOURCE_DIR}/win32/saver_host_win32.cpp)
target_link_libraries(zintra_host_parts PUBLIC zintra_win32 zintra_default_saver_proc gdi32 user32 winmm comctl32)

add_executable(zintra WIN32 ${CMAKE_SOURCE_DIR}/win32/saver_main_win32.cpp ${CMAKE_SOURCE_DIR}/win32/resources/zintra.rc)
set_target_properties(zintra PROPERTIES SUFFIX ".scr" OUTPUT_NAME zintra)
target_link_libraries(zintra PRIVATE zintra_host_parts)
# The saver ships stripped; its symbols stay beside it in zintra.scr.debug, which the
# debug link names (with a checksum) for debuggers. objcopy and strip would stamp the
# PE header with the time of day unless SOURCE_DATE_EPOCH says otherwise.
set(ZINTRA_NO_TIME ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0)
add_custom_command(TARGET zintra POST_BUILD
  COMMAND ${ZINTRA_NO_TIME} ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE_NAME:zintra> $<TARGET_FILE_NAME:zintra>.debug
  COMMAND ${ZINTRA_NO_TIME} ${CMAKE_STRIP} --strip-all $<TARGET_FILE_NAME:zintra>
  COMMAND ${ZINTRA_NO_TIME} ${CMAKE_OBJCOPY} --add-gnu-debuglink=$<TARGET_FILE_NAME:zintra>.debug $<TARGET_FILE_NAME:zintra>
  WORKING_DIRECTORY $<TARGET_FILE_DIR:zintra>
  VERBATIM)

add_subdirectory(packaging)

if(BUILD_TESTING)
  add_subdirectory(tests/win32)
  add_subdirectory(tests/multimonitor)
endif()
if(ZINTRA_TOOLS)
  add_subdirectory(benchmarks)
endif()
