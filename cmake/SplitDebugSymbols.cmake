# SPDX-License-Identifier: MIT
# Run by CPack on the staged files, before it packs them: each ELF file of the
# programs and libraries is stripped as Debian's dh_strip strips it, and its
# debug symbols are kept, compressed, under <toplevel>/dbgsym/usr/lib/debug/
# .build-id/ for DebugSymbolsPackage.cmake to pack as the -dbgsym package.
# Data under share/ (such as firmware for another machine) is left as it is.
set(dbgsym ${CPACK_TOPLEVEL_DIRECTORY}/dbgsym)
file(REMOVE_RECURSE ${dbgsym})
set(stage ${CPACK_TEMPORARY_INSTALL_DIRECTORY})
file(GLOB_RECURSE staged LIST_DIRECTORIES false ${stage}/*/bin/* ${stage}/*/lib/*)
set(build_ids)
foreach(file IN LISTS staged)
  if(IS_SYMLINK ${file})
    continue()
  endif()
  file(READ ${file} magic LIMIT 4 HEX)
  if(NOT magic STREQUAL "7f454c46")
    continue()
  endif()
  execute_process(COMMAND readelf -n ${file} OUTPUT_VARIABLE notes COMMAND_ERROR_IS_FATAL ANY)
  if(NOT notes MATCHES "Build ID: ([0-9a-f][0-9a-f])([0-9a-f]+)")
    message(FATAL_ERROR "${file} has no build ID to find its debug symbols by")
  endif()
  list(APPEND build_ids ${CMAKE_MATCH_1}${CMAKE_MATCH_2})
  set(debug ${dbgsym}/usr/lib/debug/.build-id/${CMAKE_MATCH_1}/${CMAKE_MATCH_2}.debug)
  get_filename_component(folder ${debug} DIRECTORY)
  file(MAKE_DIRECTORY ${folder})
  execute_process(COMMAND objcopy --only-keep-debug --compress-debug-sections ${file} ${debug}
    COMMAND_ERROR_IS_FATAL ANY)
  file(CHMOD ${debug} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  execute_process(COMMAND strip --remove-section=.comment --remove-section=.note ${file}
    COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND objcopy --add-gnu-debuglink=${debug} ${file} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
list(SORT build_ids)
file(WRITE ${dbgsym}.build-ids "${build_ids}")
