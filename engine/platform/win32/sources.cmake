# The doors on Windows.
add_library(virelo-platform OBJECT
  platform/win32/desktop_snapshot_win32.cpp
  platform/win32/desktop_windows_win32.cpp
  platform/win32/dynamic_library_win32.cpp
  platform/win32/event_loop_win32.cpp
  platform/win32/file_system_win32.cpp
  platform/win32/focus_win32.cpp
  platform/win32/folder_listing_win32.cpp
  platform/win32/gdiplus_canvas.cpp
  platform/win32/gdiplus_groups.cpp
  platform/win32/hotkey_win32.cpp
  platform/win32/image_file_wic.cpp
  platform/win32/keyboard_layout_win32.cpp
  platform/win32/pointer_hold_win32.cpp
  platform/win32/pointer_watch_win32.cpp
  platform/win32/program_arguments_win32.cpp
  platform/win32/request_pipe_win32.cpp
  platform/win32/screen_win32.cpp
  platform/win32/shell_open_win32.cpp
  platform/win32/synthetic_input_win32.cpp
  platform/win32/system_facts_win32.cpp
  platform/win32/unsupported_win32.cpp
  platform/win32/window_pixels_win32.cpp
  platform/win32/windows_win32.cpp
)
