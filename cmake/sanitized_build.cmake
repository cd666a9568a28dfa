# The native core, tools and tests once more, built with clang under AddressSanitizer
# and UndefinedBehaviorSanitizer, together with the libFuzzer targets. Its whole ctest
# run is one entry of this build's, so the test command runs it beside the rest.
# The version whose sanitizer and fuzzer runtimes the set-up installs comes first.
zintra_require_program(ZINTRA_CLANGXX clang ZINTRA_SANITIZED_TWIN clang++-14 clang++)
zintra_require_program(ZINTRA_CLANG clang ZINTRA_SANITIZED_TWIN clang-14 clang)
set(ZINTRA_SANITIZED_DIR ${CMAKE_BINARY_DIR}/sanitized)
ExternalProject_Add(sanitized
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${ZINTRA_SANITIZED_DIR}
  CMAKE_ARGS
    -DCMAKE_C_COMPILER=${ZINTRA_CLANG}
    -DCMAKE_CXX_COMPILER=${ZINTRA_CLANGXX}
    -DCMAKE_BUILD_TYPE=RelWithDebInfo
    -DZINTRA_SANITIZED=ON
    -DBUILD_TESTING=ON
    -DZINTRA_TOOLS=ON
    -DZINTRA_X11=OFF
    -DZINTRA_WAYLAND=OFF
    -DZINTRA_WINDOWS=OFF
  BUILD_ALWAYS ON
  INSTALL_COMMAND "")
add_test(NAME sanitized
  COMMAND sh -c "exec \"$0\" --test-dir \"$1\" --output-on-failure -j\"$(nproc)\"" ${CMAKE_CTEST_COMMAND} ${ZINTRA_SANITIZED_DIR})
set_tests_properties(sanitized PROPERTIES TIMEOUT 600 ENVIRONMENT "UBSAN_OPTIONS=print_stacktrace=1")
