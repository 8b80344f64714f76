# SPDX-License-Identifier: MIT
# Run by CPack once the package is made: packs the debug symbols that
# SplitDebugSymbols.cmake kept into <name>-dbgsym_<version>_<arch>.ddeb beside
# it, with the fields of the -dbgsym packages Debian builds itself.
set(dbgsym ${CPACK_TOPLEVEL_DIRECTORY}/dbgsym)
file(READ ${dbgsym}.build-ids build_ids)
list(JOIN build_ids " " build_ids)
set(name ${CPACK_PACKAGE_NAME})
set(version ${CPACK_PACKAGE_VERSION})
if(CPACK_DEBIAN_PACKAGE_RELEASE)
  string(APPEND version -${CPACK_DEBIAN_PACKAGE_RELEASE})
endif()
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE arch
  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)

# Its documentation is the program package's, which it depends on.
file(MAKE_DIRECTORY ${dbgsym}/usr/share/doc ${dbgsym}/DEBIAN)
file(CREATE_LINK ${name} ${dbgsym}/usr/share/doc/${name}-dbgsym SYMBOLIC)

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${dbgsym} ${dbgsym}/usr/lib/*)
list(SORT files)
set(md5sums "")
set(bytes 0)
foreach(file IN LISTS files)
  file(MD5 ${dbgsym}/${file} sum)
  string(APPEND md5sums "${sum}  ${file}\n")
  file(SIZE ${dbgsym}/${file} size)
  math(EXPR bytes "${bytes} + ${size}")
endforeach()
math(EXPR kib "(${bytes} + 1023) / 1024")
file(WRITE ${dbgsym}/DEBIAN/md5sums "${md5sums}")
file(WRITE ${dbgsym}/DEBIAN/control "\
Package: ${name}-dbgsym
Source: ${name}
Version: ${version}
Auto-Built-Package: debug-symbols
Architecture: ${arch}
Maintainer: ${CPACK_DEBIAN_PACKAGE_MAINTAINER}
Installed-Size: ${kib}
Depends: ${name} (= ${version})
Section: debug
Priority: optional
Description: debug symbols for ${name}
Build-Ids: ${build_ids}
")
set(ddeb ${CPACK_PACKAGE_DIRECTORY}/${name}-dbgsym_${version}_${arch}.ddeb)
execute_process(COMMAND dpkg-deb --root-owner-group --build ${dbgsym} ${ddeb}
  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
message(STATUS "- package: ${ddeb} generated.")
