# SPDX-License-Identifier: GPL-3.0-or-later
# Writes git_version.h: the project's version and, in a git checkout, what
# `git describe` says of it, and the year of the copyright: the commit's,
# as the packages are dated, else the build's. Run at every build; the
# header only changes when they do, so nothing is rebuilt for nothing.
execute_process(
  COMMAND git -C ${SOURCE_DIR} describe --always --dirty
  OUTPUT_VARIABLE git_version
  OUTPUT_STRIP_TRAILING_WHITESPACE
  ERROR_QUIET
  RESULT_VARIABLE git_result)
if(NOT git_result EQUAL 0)
  set(git_version "")
endif()
execute_process(
  COMMAND git -C ${SOURCE_DIR} log -1 --format=%cd --date=format:%Y
  OUTPUT_VARIABLE copyright_year
  OUTPUT_STRIP_TRAILING_WHITESPACE
  ERROR_QUIET
  RESULT_VARIABLE git_result)
if(NOT git_result EQUAL 0 OR NOT copyright_year MATCHES "^[0-9][0-9][0-9][0-9]$")
  string(TIMESTAMP copyright_year "%Y" UTC)
endif()
file(WRITE ${OUTPUT}.new
  "// Made by git_version.cmake at build time.\n"
  "static const char SchaufelVersion[] = \"${VERSION}\";\n"
  "static const char GitVersion[] = \"${git_version}\";\n"
  "static const char CopyrightYear[] = \"${copyright_year}\";\n")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
