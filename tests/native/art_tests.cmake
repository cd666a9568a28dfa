# Art checks. include() this from tests/native/CMakeLists.txt.
#   art_rules_test        the committed sheet, dialog bitmap and icon follow the rules
#   art_regenerate_matches  the sources rebuild to the committed bytes (needs
#                         librsvg, cairo, libimagequant and libpng through pkg-config)
get_filename_component(ZINTRA_ART_SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/../.." ABSOLUTE)

find_package(GTest REQUIRED)

add_executable(art_rules_test "${CMAKE_CURRENT_LIST_DIR}/art_rules_test.cpp")
target_compile_features(art_rules_test PRIVATE cxx_std_17)
target_compile_definitions(art_rules_test PRIVATE ZINTRA_SOURCE_DIR="${ZINTRA_ART_SOURCE_DIR}")
target_link_libraries(art_rules_test PRIVATE GTest::gtest_main zintra_indexed_png)
add_test(NAME art_rules_test COMMAND art_rules_test)

# The sanitized twin leaves the art to the plain build.
if(NOT ZINTRA_SANITIZED)
  find_package(PkgConfig QUIET)
  zintra_require_found(PKG_CONFIG_FOUND "pkg-config" pkg-config BUILD_TESTING)
  pkg_check_modules(ZINTRA_ART_TOOLS QUIET librsvg-2.0 cairo imagequant libpng)
  zintra_require_found(ZINTRA_ART_TOOLS_FOUND "librsvg, cairo or libimagequant (for the art check)"
    "librsvg2-dev libcairo2-dev libimagequant-dev" BUILD_TESTING)
  add_test(NAME art_regenerate_matches
           COMMAND bash "${ZINTRA_ART_SOURCE_DIR}/tests/art/regenerate_matches.sh")
endif()
