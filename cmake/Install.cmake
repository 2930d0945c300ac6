# SPDX-License-Identifier: GPL-3.0-or-later
# What `cmake --install` puts where, the Debian package `cpack -G DEB` makes of it, and the
# tests that keep the package clean and every file's licence line in place.
include(${CMAKE_CURRENT_LIST_DIR}/Version.cmake)
include(GNUInstallDirs)

# The licence, as the AppStream data and the package's metadata name it (LICENSE says more).
set(CHIPFLASH_LICENSE GPL-3.0-or-later)
# Who answers for the package: the team, at its address, in the `Name <address>` form Debian's
# Maintainer field and the changelog's signature take.
set(CHIPFLASH_MAINTAINER "chipflash developers <developers@chipflash.github.io>" CACHE STRING
    "The package's Maintainer field and the changelog's signature")

# NEWS.md says what each release changed; its newest heading, `## VERSION (YYYY-MM-DD)`, gives
# this version's release date, shown in the man pages and the AppStream release entry.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/NEWS.md)
file(STRINGS ${CMAKE_SOURCE_DIR}/NEWS.md _newest REGEX "^## " LIMIT_COUNT 1)
if(NOT _newest MATCHES "^## ([0-9][0-9.]*) \\(([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])\\)$")
  message(FATAL_ERROR "NEWS.md: the newest heading is not `## VERSION (YYYY-MM-DD)`: ${_newest}")
endif()
set(CHIPFLASH_RELEASE_DATE ${CMAKE_MATCH_2})
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(WARNING "NEWS.md's newest release is ${CMAKE_MATCH_1}, the project's version ${PROJECT_VERSION}: "
                  "give the new version its entry in NEWS.md")
endif()
set(CHIPFLASH_APP_ID io.github.chipflash.chipflash)
# Under the prefix: udev reads /usr/lib/udev and /usr/local/lib/udev, and Debian's merged /usr
# makes /lib/udev the same as /usr/lib/udev.
set(CHIPFLASH_UDEV_RULES_DIR lib/udev/rules.d CACHE STRING
    "Where the udev rule for serial adapters goes, under the install prefix unless absolute")

set(_data ${CMAKE_SOURCE_DIR}/data)
set(_gen ${CMAKE_BINARY_DIR}/generated)

# Man pages carry the version; Debian wants them compressed, man reads them either way.
set(_man_gz)
foreach(page chipflash chipsim chipflash-cli)
  configure_file(${_data}/man/${page}.1.in ${_gen}/man/${page}.1 @ONLY)
  add_custom_command(OUTPUT ${_gen}/man/${page}.1.gz
    COMMAND gzip -9 -n -c ${_gen}/man/${page}.1 > ${_gen}/man/${page}.1.gz
    DEPENDS ${_gen}/man/${page}.1 VERBATIM)
  list(APPEND _man_gz ${_gen}/man/${page}.1.gz)
endforeach()
add_custom_target(chipflash_man ALL DEPENDS ${_man_gz})

# Debian's documents of a package: the machine-readable copyright file, and the changelog made
# from NEWS.md, compressed as Debian installs it (gzip -n: no name or time, the same bytes
# from the same text).
configure_file(${_data}/copyright.in ${_gen}/doc/copyright @ONLY)
# (Made when configuring, as NEWS.md is read then, so a new maintainer signs it too.)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/changelog.awk)
file(MAKE_DIRECTORY ${_gen}/doc)
execute_process(
  COMMAND awk -v package=${PROJECT_NAME} -v "maintainer=${CHIPFLASH_MAINTAINER}"
              -f ${CMAKE_CURRENT_LIST_DIR}/changelog.awk ${CMAKE_SOURCE_DIR}/NEWS.md
  OUTPUT_FILE ${_gen}/doc/changelog.new RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "NEWS.md could not be made into the package's changelog")
endif()
file(COPY_FILE ${_gen}/doc/changelog.new ${_gen}/doc/changelog ONLY_IF_DIFFERENT)
add_custom_command(OUTPUT ${_gen}/doc/changelog.gz
  COMMAND gzip -9 -n -c ${_gen}/doc/changelog > ${_gen}/doc/changelog.gz
  DEPENDS ${_gen}/doc/changelog VERBATIM)
add_custom_target(chipflash_changelog ALL DEPENDS ${_gen}/doc/changelog.gz)
install(FILES ${_gen}/doc/copyright ${_gen}/doc/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

install(FILES ${_data}/chipflash.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${_gen}/${CHIPFLASH_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${_data}/icons/chipflash.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 32 48 64 128 256)
  install(FILES ${_data}/icons/chipflash-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME chipflash.png)
endforeach()
install(FILES ${_gen}/man/chipflash.1.gz ${_gen}/man/chipsim.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${_data}/udev/60-chipflash.rules DESTINATION ${CHIPFLASH_UDEV_RULES_DIR})

# The programs are installed once the whole tree is read, so a front end added anywhere in it
# is seen whatever the order of the subdirectories; the AppStream data names what is installed.
function(chipflash_install_programs)
  # Beside the programs' share folder, where they look for them (platform/core/language.cpp).
  install(FILES ${CHIPFLASH_QM_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/chipflash/translations)
  install(TARGETS chipflash chipsim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  set(CHIPFLASH_PROVIDES_CLI "")
  if(TARGET chipflash-cli)
    install(TARGETS chipflash-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${CMAKE_BINARY_DIR}/generated/man/chipflash-cli.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    set(CHIPFLASH_PROVIDES_CLI "\n    <binary>chipflash-cli</binary>")
  endif()
  configure_file(${CMAKE_SOURCE_DIR}/data/${CHIPFLASH_APP_ID}.metainfo.xml.in
                 ${CMAKE_BINARY_DIR}/generated/${CHIPFLASH_APP_ID}.metainfo.xml @ONLY)
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL chipflash_install_programs)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME chipflash)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${CHIPFLASH_MAINTAINER})
set(CPACK_PACKAGE_VENDOR "chipflash developers")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_RPM_PACKAGE_LICENSE ${CHIPFLASH_LICENSE})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "read, write and erase flash chips through a serial programmer")
# Its lines as the package shows them, within 80 columns.
set(CPACK_PACKAGE_DESCRIPTION
    "chipflash is a desktop tool for reading, writing and erasing flash memory
chips (32 Kbit to 4 Mbit) through a programmer device on a serial port, with
a command line, chipflash-cli, for terminals and scripts. It comes with
chipsim, a simulated programmer on a pseudo-terminal, and a udev rule that
gives the dialout group the USB-serial adapters.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
# The libraries come from the programs' own links; the platform plugins Qt loads at run time
# do not show there, and without them the window cannot open.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# The window's captions are Cyrillic.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core")
# Packing installs what is built and builds nothing: the package test packs the tree while the
# other tests run its programs, and a build then would relink them under those tests.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
include(CPack)

# The package is built once, before the tests that examine it, and removed after them.
set(_packages ${CMAKE_BINARY_DIR}/package-test)
add_test(NAME package_build COMMAND ${CMAKE_SOURCE_DIR}/tests/package/build_package.sh ${CMAKE_BINARY_DIR} ${_packages})
add_test(NAME package_clean COMMAND ${CMAKE_COMMAND} -E rm -rf ${_packages})
set_tests_properties(package_build PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120 FIXTURES_SETUP chipflash_deb)
set_tests_properties(package_clean PROPERTIES FIXTURES_CLEANUP chipflash_deb)
# Unpacks the package and runs what it installed; checks the desktop entry, the AppStream data
# and the man pages.
add_test(NAME package
  COMMAND ${CMAKE_SOURCE_DIR}/tests/package/install_test.sh ${_packages} ${PROJECT_VERSION}
          $<TARGET_EXISTS:chipflash-cli>)
# Debian's checker on the same package: no error, no warning.
add_test(NAME package_lintian COMMAND ${CMAKE_SOURCE_DIR}/tests/package/lintian_test.sh ${_packages})
set_tests_properties(package package_lintian PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120
                     FIXTURES_REQUIRED chipflash_deb)

# Every file of ours names its licence at its top; a new one without the line fails here.
add_test(NAME spdx COMMAND ${CMAKE_SOURCE_DIR}/scripts/spdx --check)
