# The client's windows: main window, channel tree and its menu, player window
# and stream player, tray icon, about box. Included by client/CMakeLists.txt
# after the ZEVA target.
add_library(zeva_client_win STATIC
  main_dlg.cc
  channel_tree_ctrl.cc
  channel_tree_fill.cc
  channel_tree_zap.cc
  channel_search_panel.cc
  menu_ex.cc
  medio_player_dlg.cc
  dsopocx.cc
  mjpeg_stream.cc
  wic_image.cc
  tray_icon.cc
  about_dlg.cc
)
target_include_directories(zeva_client_win PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(zeva_client_win PUBLIC zeva_client_core zeva_widgets zeva_player windowscodecs msimg32)
# The play dispatch runs the login and card binding dialogs.
target_link_libraries(zeva_client_win PUBLIC zeva_client_popups)

target_sources(ZEVA PRIVATE heartbeat_period.cc)
target_link_libraries(ZEVA PRIVATE zeva_client_win)

# ZEVA-testhooks.exe: the same program for the end-to-end tests, built once
# more with ZEVA_TEST_HOOKS so that a test may shorten the heartbeat period.
# Made at the end of this folder, so it takes whatever ZEVA ends up with.
function(zeva_add_testhooks_client)
  get_target_property(sources ZEVA SOURCES)
  get_target_property(libraries ZEVA LINK_LIBRARIES)
  add_executable(ZEVA-testhooks WIN32 ${sources})
  target_link_libraries(ZEVA-testhooks PRIVATE ${libraries})
  target_compile_definitions(ZEVA-testhooks PRIVATE ZEVA_TEST_HOOKS=1)
  target_link_options(ZEVA-testhooks PRIVATE -municode)
endfunction()
cmake_language(DEFER CALL zeva_add_testhooks_client)
