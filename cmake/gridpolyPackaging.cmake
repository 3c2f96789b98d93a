# Debian packages by CPack, split as Debian splits a library and its tool:
#   gridpoly          the command and its manual page
#   libgridpoly-dev   headers, the archive (or the shared object's link),
#                     the CMake package and gridpoly.pc
#   libgridpoly1      the shared object, with -DGRIDPOLY_BUILD_SHARED=ON
#   python3-gridpoly  the module, in the Debian interpreter's
#                     /usr/lib/python3/dist-packages (-DGRIDPOLY_BUILD_PYTHON=ON)
# The run-time dependencies come from dpkg-shlibdeps (Debian: dpkg-dev).
set(GRIDPOLY_PACKAGE_MAINTAINER "gridpoly developers <devel@gridpoly.org>"
  CACHE STRING "The Maintainer field of the Debian packages")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME gridpoly)
set(CPACK_PACKAGE_VENDOR gridpoly)
set(CPACK_PACKAGE_CONTACT "${GRIDPOLY_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${GRIDPOLY_WEB_ADDRESS}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The install runs with the real prefix, /usr, under a staging DESTDIR, so
# that the module's directory is worked out for /usr.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
# Each package's first description line is its synopsis (so no package-wide
# summary is set).
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

set(CPACK_COMPONENTS_ALL tool development)
set(CPACK_DEBIAN_TOOL_PACKAGE_NAME gridpoly)
set(CPACK_DEBIAN_TOOL_PACKAGE_SECTION science)
set(CPACK_DEBIAN_TOOL_DESCRIPTION "random simple polygons on an integer grid
gridpoly writes random simple polygons, polygons with holes and
multipolygons on an integer grid, fixed by a seed, as a vertex list, WKT,
GeoJSON, SVG or a TIFF picture: test data for geometry code.")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libgridpoly-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "random simple polygons on an integer grid (development files)
The gridpoly library for C++20: headers, the library, a CMake package
(find_package(gridpoly)) and a pkg-config file.")
if(GRIDPOLY_BUILD_SHARED)
  list(APPEND CPACK_COMPONENTS_ALL runtime)
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libgridpoly${PROJECT_VERSION_MAJOR})
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
  set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "random simple polygons on an integer grid (library)
The shared gridpoly library.")
  set(CPACK_COMPONENT_TOOL_DEPENDS runtime)
  set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS runtime)
  set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
  # The library's own package gets a shlibs file; dpkg-shlibdeps reads the
  # library, not yet installed, in the build tree (the dependency on it is
  # the components' above).
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR})
endif()
if(GRIDPOLY_BUILD_PYTHON)
  list(APPEND CPACK_COMPONENTS_ALL python)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-gridpoly)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
  # The extension is built for one interpreter version; NumPy at import.
  math(EXPR next_minor "${GRIDPOLY_PYTHON_VERSION_MINOR} + 1")
  set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
    "python3 (>= ${GRIDPOLY_PYTHON_VERSION}), python3 (<< 3.${next_minor}), python3-numpy")
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SUGGESTS "python3-shapely, python3-hypothesis")
  set(CPACK_DEBIAN_PYTHON_DESCRIPTION "random simple polygons on an integer grid (Python 3)
The gridpoly library as the Python module gridpoly: polygons and shapes
with NumPy arrays, shapely geometries and Hypothesis strategies.")
  if(GRIDPOLY_BUILD_SHARED)
    set(CPACK_COMPONENT_PYTHON_DEPENDS runtime)
  endif()
endif()

include(CPack)
