# What `cmake --install` puts where, and the Debian package `cpack -G DEB` makes of it.
include(${CMAKE_CURRENT_LIST_DIR}/Version.cmake)
