# The Windows build (cross-built with cmake/mingw-w64-x86_64.cmake): the engine, its tools and
# the tests that run under Wine. The control panel needs Qt for Windows and is built there.

# The C++ runtime and the thread library go inside every binary, so the program folder runs on a
# Windows machine with nothing else installed.
add_link_options(-static -static-libgcc -static-libstdc++)
add_compile_definitions(UNICODE _UNICODE NOMINMAX _WIN32_WINNT=0x0A00)
set(VIRELO_WIN32_LIBRARIES gdiplus user32 gdi32 shell32 ole32 advapi32 shlwapi)

add_subdirectory(engine)

add_subdirectory(tools)

# The wheel drawing benchmark's Windows twin, run by hand under Wine.
add_executable(wheel_draw_windows_bench bench/wheel_draw_windows_bench.cpp)
set_target_properties(wheel_draw_windows_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
target_link_libraries(wheel_draw_windows_bench PRIVATE virelo-engine-static)

enable_testing()
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
add_subdirectory(tests/windows)
