# Included by ctest for each test program (see suite_tests): lists the
# program's tests and adds one ctest entry per test suite, which runs every
# case of that suite in one process. A process per case spent more time
# starting the program (sanitizer runtime, QApplication, fonts) than most
# cases spend testing.
#
# In: SUITE_TEST_PROGRAM (the executable), SUITE_TEST_PROGRAM_NAME,
#     SUITE_TEST_WORKDIR, SUITE_TEST_TIMEOUT.

if(NOT EXISTS "${SUITE_TEST_PROGRAM}")
  add_test("${SUITE_TEST_PROGRAM_NAME}_NOT_BUILT" "${SUITE_TEST_PROGRAM}")
  return()
endif()

execute_process(COMMAND "${SUITE_TEST_PROGRAM}" --gtest_list_tests
                WORKING_DIRECTORY "${SUITE_TEST_WORKDIR}"
                TIMEOUT 120
                OUTPUT_VARIABLE listing
                ERROR_VARIABLE listingErrors
                RESULT_VARIABLE listed)
if(NOT listed EQUAL 0)
  # Shows up as a failing entry with the program's own output.
  add_test("${SUITE_TEST_PROGRAM_NAME}_LISTING_FAILED" "${SUITE_TEST_PROGRAM}" --gtest_list_tests)
  return()
endif()

string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  # Suite lines start in the first column and end in a dot, perhaps
  # followed by a comment ("Typed/0.  # TypeParam = int").
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    set(testName "${suite}")
    get_property(taken GLOBAL PROPERTY "SUITE_TEST_NAME_${testName}" SET)
    if(taken)
      set(testName "${SUITE_TEST_PROGRAM_NAME}.${suite}")
    endif()
    set_property(GLOBAL PROPERTY "SUITE_TEST_NAME_${testName}" 1)
    add_test("${testName}" "${SUITE_TEST_PROGRAM}" "--gtest_filter=${suite}.*")
    set_tests_properties("${testName}" PROPERTIES
                         WORKING_DIRECTORY "${SUITE_TEST_WORKDIR}"
                         TIMEOUT "${SUITE_TEST_TIMEOUT}"
                         LABELS "${SUITE_TEST_PROGRAM_NAME}")
  endif()
endforeach()
