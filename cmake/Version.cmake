# SPDX-License-Identifier: GPL-3.0-or-later
# The one version of the programs and the package: project(... VERSION ...) at the top.
# Any target that prints it links chipflash_version and includes "chipflash_version.h".
configure_file(${CMAKE_CURRENT_LIST_DIR}/chipflash_version.h.in
               ${CMAKE_BINARY_DIR}/generated/chipflash_version.h @ONLY)
add_library(chipflash_version INTERFACE)
target_include_directories(chipflash_version INTERFACE ${CMAKE_BINARY_DIR}/generated)
