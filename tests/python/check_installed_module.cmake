# Installs a build tree with its Python package into a fresh prefix and
# imports the package from there with only that prefix on the module path.
#
# cmake -D BUILD_DIR=... -D WORK_DIR=... -D PYTHON=... -D PACKAGE_DIR=...
#       [-D PYTHON_ENVIRONMENT=VAR=value;...] -P check_installed_module.cmake
# PACKAGE_DIR: the package's directory under the prefix. PYTHON_ENVIRONMENT:
# what the interpreter alone needs set (a preloaded sanitizer runtime).

file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
    RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install failed (${status})")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -E env ${PYTHON_ENVIRONMENT}
    PYTHONPATH=${prefix}/${PACKAGE_DIR} ${PYTHON} -c
    "import gridpoly; print(gridpoly.__file__); print(gridpoly.build(17, 500, 4096, 4096).vertices.shape)"
    WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE status OUTPUT_VARIABLE output)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "importing the installed module failed (${status})")
endif()
set(expected "${prefix}/${PACKAGE_DIR}/gridpoly/__init__.py\n(500, 2)\n")
if(NOT output STREQUAL expected)
    message(FATAL_ERROR "installed module printed:\n${output}expected:\n${expected}")
endif()
