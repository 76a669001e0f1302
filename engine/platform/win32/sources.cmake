# The doors on Windows.
add_library(virelo-platform OBJECT
  platform/win32/dynamic_library_win32.cpp
  platform/win32/file_system_win32.cpp
  platform/win32/folder_listing_win32.cpp
  platform/win32/keyboard_layout_win32.cpp
  platform/win32/system_facts_win32.cpp
)
