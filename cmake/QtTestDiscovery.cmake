# SPDX-License-Identifier: MIT
# Run at build time, after a Qt Test program is linked: asks the program for
# its test functions and writes one ctest entry for each, so that every
# function runs without a list kept by hand.
#   -DPROGRAM=<file> -DNAME=<test name> -DOUTPUT=<file to write> -DENVIRONMENT=<a;b>
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${PROGRAM} -functions
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} -functions failed (${status}): ${errors}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(content "")
set(count 0)
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z_][A-Za-z0-9_]*)\\(\\)$")
    set(function ${CMAKE_MATCH_1})
    string(APPEND content
      "add_test([=[${NAME}::${function}]=] [=[${PROGRAM}]=] [=[${function}]=])\n"
      "set_tests_properties([=[${NAME}::${function}]=] PROPERTIES ENVIRONMENT [=[${ENVIRONMENT}]=])\n")
    math(EXPR count "${count} + 1")
  endif()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} lists no test functions")
endif()
file(WRITE ${OUTPUT} "${content}")
