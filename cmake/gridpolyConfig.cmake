# find_package(gridpoly CONFIG) reads this file; it defines gridpoly::gridpoly.
include(${CMAKE_CURRENT_LIST_DIR}/gridpolyTargets.cmake)
