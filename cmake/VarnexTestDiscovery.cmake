# Run by ctest before the tests, from the file vx_add_test writes for each test program: lists the
# program's tests and adds each as a ctest test of its own, run in a process of its own. A test
# counts as skipped only by the exit code the shared test main returns for a skip (77), never by
# what it printed: a failed test whose message quotes a child's "[  SKIPPED ]" stays a failure.
function(vx_discover_tests executable working_dir tests_file timeout properties)
  execute_process(COMMAND "${executable}" --gtest_list_tests
    WORKING_DIRECTORY "${working_dir}"
    TIMEOUT ${timeout}
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE errors
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "The test program ${executable} could not list its tests (${result}):\n${listing}${errors}")
  endif()
  string(REPLACE "\n" ";" lines "${listing}")
  set(script "")
  set(suite "")
  foreach(line IN LISTS lines)
    # "Suite." then its tests as "  Name", either perhaps followed by "  # GetParam() = ..."
    string(REGEX REPLACE " *#.*$" "" line "${line}")
    if(line STREQUAL "")
      continue()
    endif()
    if(NOT line MATCHES "^  (.+)$")
      set(suite "${line}")
      continue()
    endif()
    set(filter "${suite}${CMAKE_MATCH_1}")
    # a disabled test keeps its place in the list under its name without the mark, not run
    string(REGEX REPLACE "(^|[./])DISABLED_" "\\1" name "${filter}")
    string(APPEND script
      "add_test([==[${name}]==] [==[${executable}]==] [==[--gtest_filter=${filter}]==] --gtest_also_run_disabled_tests)\n"
      "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${working_dir}]==] SKIP_RETURN_CODE 77 ${properties})\n")
    if(NOT name STREQUAL filter)
      string(APPEND script "set_tests_properties([==[${name}]==] PROPERTIES DISABLED TRUE)\n")
    endif()
  endforeach()
  if(script STREQUAL "")
    message(FATAL_ERROR "The test program ${executable} lists no test:\n${listing}${errors}")
  endif()
  file(WRITE "${tests_file}" "${script}")
endfunction()
