# SPDX-License-Identifier: MIT
# cmake -DPROGRAM=file -DREADELF=readelf -P NoWidgets.cmake: fails unless the
# program loads Qt Gui and not Qt Widgets.
execute_process(COMMAND ${READELF} --dynamic ${PROGRAM} OUTPUT_VARIABLE dynamic
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${READELF} could not read ${PROGRAM}")
endif()
if(NOT dynamic MATCHES "NEEDED[^\n]*libQt6Gui")
  message(FATAL_ERROR "${PROGRAM} does not load Qt Gui")
endif()
if(dynamic MATCHES "NEEDED[^\n]*libQt6Widgets")
  message(FATAL_ERROR "${PROGRAM} loads Qt Widgets")
endif()
