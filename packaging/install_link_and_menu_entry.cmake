# Part of the install: PREFIX/bin/virelo, a relative link into the program folder, and the menu
# entry, whose Exec names that link under the prefix of this install.
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
file(MAKE_DIRECTORY "${root}/bin" "${root}/share/applications")
message(STATUS "Installing: ${root}/bin/virelo")
file(CREATE_LINK "../${VIRELO_INSTALL_FOLDER}/virelo" "${root}/bin/virelo" SYMBOLIC)

# Quoted, so a prefix with blanks works; the few characters that would need escapes inside the
# quotes are refused rather than written wrongly.
set(program "${CMAKE_INSTALL_PREFIX}/bin/virelo")
if(program MATCHES "[\"`$\\\\]")
  message(FATAL_ERROR "The menu entry cannot name a program under ${CMAKE_INSTALL_PREFIX}: "
                      "choose a prefix without \", `, $ or backslash.")
endif()
string(REPLACE "%" "%%" program "${program}")
set(VIRELO_DESKTOP_EXEC "\"${program}\"")
message(STATUS "Installing: ${root}/share/applications/virelo.desktop")
configure_file("${VIRELO_DESKTOP_TEMPLATE}" "${root}/share/applications/virelo.desktop" @ONLY)
