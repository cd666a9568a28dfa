# The Windows half, driven from the native build: configured with the cross toolchain
# against the sheet packed here, its tests run under Wine on a virtual display.
zintra_require_program(ZINTRA_MINGW_CXX g++-mingw-w64-x86-64 ZINTRA_WINDOWS x86_64-w64-mingw32-g++-posix)
zintra_require_program(ZINTRA_MINGW_WINDRES binutils-mingw-w64-x86-64 ZINTRA_WINDOWS x86_64-w64-mingw32-windres)
zintra_require_program(ZINTRA_MAKENSIS nsis ZINTRA_WINDOWS makensis)
if(BUILD_TESTING)
  # The Win32 tests are built against GoogleTest's sources with the cross compiler.
  set(ZINTRA_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH
    "GoogleTest's source folder, built with the cross compiler for the Win32 tests")
  if(NOT EXISTS ${ZINTRA_GOOGLETEST_SOURCE_DIR}/CMakeLists.txt)
    message(FATAL_ERROR "No GoogleTest sources in ZINTRA_GOOGLETEST_SOURCE_DIR (${ZINTRA_GOOGLETEST_SOURCE_DIR}): "
      "install googletest, set the folder, or configure with -DZINTRA_WINDOWS=OFF or -DBUILD_TESTING=OFF")
  endif()
  zintra_require_program(ZINTRA_WINE wine ZINTRA_WINDOWS wine)
  zintra_require_program(ZINTRA_XVFB xvfb ZINTRA_WINDOWS Xvfb)
  zintra_require_program(ZINTRA_XDOTOOL xdotool ZINTRA_WINDOWS xdotool)
  # The signing tests: an installer unpacked, and a PKCS#11 token.
  zintra_require_program(ZINTRA_7ZZ 7zip ZINTRA_WINDOWS 7zz)
  zintra_require_program(ZINTRA_SOFTHSM softhsm2 ZINTRA_WINDOWS softhsm2-util)
endif()

ExternalProject_Add(windows
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${CMAKE_BINARY_DIR}/windows
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake
    -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
    -DZINTRA_SHEET_SOURCE=${ZINTRA_SHEET_SOURCE}
    -DBUILD_TESTING=${BUILD_TESTING}
    -DZINTRA_TOOLS=${ZINTRA_TOOLS}
    -DZINTRA_GOOGLETEST_SOURCE_DIR=${ZINTRA_GOOGLETEST_SOURCE_DIR}
    -DZINTRA_MAKENSIS=${ZINTRA_MAKENSIS}
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  DEPENDS zintra_sheet_data
  USES_TERMINAL_BUILD ON)

if(BUILD_TESTING)
  add_subdirectory(tests/wine)
endif()
