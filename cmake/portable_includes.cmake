# Fails the build when portable engine code includes anything but the C++ standard library and
# the project's own headers: only the doors of engine/platform/ may reach the operating system.
# Run as a script: cmake -DLIST=<file with one source path a line> -DSTAMP=<file> -P portable_includes.cmake
cmake_minimum_required(VERSION 3.25)

set(standard_headers
  algorithm any array atomic barrier bit bitset cassert cctype cerrno cfloat charconv chrono cinttypes
  climits clocale cmath compare complex concepts condition_variable coroutine csignal cstdarg cstddef
  cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype deque exception execution expected
  filesystem format forward_list fstream functional future initializer_list iomanip ios iosfwd iostream
  istream iterator latch limits list locale map memory memory_resource mutex new numbers numeric
  optional ostream queue random ranges ratio regex scoped_allocator semaphore set shared_mutex
  source_location span sstream stack stdexcept stop_token streambuf string string_view syncstream
  system_error thread tuple type_traits typeindex typeinfo unordered_map unordered_set utility valarray
  variant vector version)

file(STRINGS "${LIST}" sources)
set(faults "")
foreach(source IN LISTS sources)
  file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*<")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*<([^>]*)>.*" "\\1" header "${line}")
    if(NOT header IN_LIST standard_headers)
      string(APPEND faults "\n  ${source}: <${header}>")
    endif()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "portable engine code includes system headers; put them behind a door in engine/platform/:${faults}")
endif()
file(TOUCH "${STAMP}")
