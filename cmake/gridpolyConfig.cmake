# find_package(gridpoly CONFIG) reads this file; it defines gridpoly::gridpoly.
include(CMakeFindDependencyMacro)
# The batch call runs on std::thread.
find_dependency(Threads)
include(${CMAKE_CURRENT_LIST_DIR}/gridpolyTargets.cmake)
