# The portable core: knows nothing of any platform, built natively, for the saver and
# for the page: assets, settings, the engine, the saver session and the presentation room.
set(ZINTRA_CORE_SOURCES
  ${CMAKE_SOURCE_DIR}/assets/lzss_decode.cpp
  ${CMAKE_SOURCE_DIR}/assets/sheet_layout.cpp
  ${CMAKE_SOURCE_DIR}/engine/actors.cpp
  ${CMAKE_SOURCE_DIR}/engine/box_merge.cpp
  ${CMAKE_SOURCE_DIR}/engine/box_union.cpp
  ${CMAKE_SOURCE_DIR}/engine/canvas.cpp
  ${CMAKE_SOURCE_DIR}/engine/drawn_cells.cpp
  ${CMAKE_SOURCE_DIR}/engine/random_source.cpp
  ${CMAKE_SOURCE_DIR}/engine/picture_sheet.cpp
  ${CMAKE_SOURCE_DIR}/engine/saver.cpp
  ${CMAKE_SOURCE_DIR}/engine/screen_layout.cpp
  ${CMAKE_SOURCE_DIR}/engine/shape_union.cpp
  ${CMAKE_SOURCE_DIR}/present/clip_order.cpp
  ${CMAKE_SOURCE_DIR}/present/frame_rate.cpp
  ${CMAKE_SOURCE_DIR}/present/pixel_conversion.cpp
  ${CMAKE_SOURCE_DIR}/session/ending.cpp
  ${CMAKE_SOURCE_DIR}/session/saver_session.cpp
  ${CMAKE_SOURCE_DIR}/session/tick_clock.cpp
  ${CMAKE_SOURCE_DIR}/settings/numbers_from_text.cpp
  ${CMAKE_SOURCE_DIR}/settings/settings.cpp
  ${CMAKE_SOURCE_DIR}/settings/setting_table.cpp
  ${CMAKE_SOURCE_DIR}/settings/choice_rules.cpp
)
