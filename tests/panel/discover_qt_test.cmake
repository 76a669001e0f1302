# Run by CTest: one test per test function of the Qt Test program VIRELO_QT_TEST_EXECUTABLE.
# The functions of one program share its folder, so they take turns.
execute_process(COMMAND "${VIRELO_QT_TEST_EXECUTABLE}" -functions
                OUTPUT_VARIABLE listing RESULT_VARIABLE listed ERROR_QUIET)
if(NOT listed EQUAL 0)
  # Left in so that the run fails visibly instead of testing nothing.
  add_test("${VIRELO_QT_TEST_NAME}.NOT_BUILT" "${VIRELO_QT_TEST_EXECUTABLE}" -functions)
  return()
endif()
string(REGEX MATCHALL "[A-Za-z_][A-Za-z_0-9]*\\(\\)" functions "${listing}")
foreach(function IN LISTS functions)
  string(REPLACE "()" "" function "${function}")
  add_test("${VIRELO_QT_TEST_NAME}.${function}" "${VIRELO_QT_TEST_EXECUTABLE}" "${function}")
  set_tests_properties("${VIRELO_QT_TEST_NAME}.${function}" PROPERTIES TIMEOUT 120 RESOURCE_LOCK "${VIRELO_QT_TEST_NAME}"
                       ENVIRONMENT "LSAN_OPTIONS=suppressions=${VIRELO_QT_TEST_LEAK_SUPPRESSIONS}")
endforeach()
