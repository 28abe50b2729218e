# SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
# SPDX-License-Identifier: Apache-2.0
# The version has one home, the newest entry of debian/changelog: every program's --version and
# the packages read it from there. Sets SALVO_VERSION and writes generated/salvo/Version.h.
set(salvo_changelog "${CMAKE_CURRENT_LIST_DIR}/../debian/changelog")
file(STRINGS "${salvo_changelog}" salvo_changelog_head LIMIT_COUNT 1)
if(NOT salvo_changelog_head MATCHES "^salvo \\(([0-9]+(\\.[0-9]+)*)[^)]*\\)")
    message(FATAL_ERROR "debian/changelog: no version in its first line: ${salvo_changelog_head}")
endif()
set(SALVO_VERSION ${CMAKE_MATCH_1})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${salvo_changelog}")
configure_file("${CMAKE_CURRENT_LIST_DIR}/Version.h.in" generated/salvo/Version.h @ONLY)
include_directories("${CMAKE_CURRENT_BINARY_DIR}/generated")
