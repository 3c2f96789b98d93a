# Installs a build tree with its Python package and imports the package from
# there as a user would: under a scratch home's ~/.local, which the
# interpreter reads by itself (no PYTHONPATH), and under a prefix that it
# does not read, from the directory that site_dir.py names for it.
#
# cmake -D BUILD_DIR=... -D WORK_DIR=... -D PYTHON=... -D SITE_DIR_SCRIPT=...
#       [-D PACKAGE_DIR=...] [-D PYTHON_ENVIRONMENT=VAR=value;...]
#       -P check_installed_module.cmake
# PACKAGE_DIR: the package's directory under every prefix when the build
# fixes one. PYTHON_ENVIRONMENT: what the interpreter alone needs set (a
# preloaded sanitizer runtime).

file(REMOVE_RECURSE ${WORK_DIR})
set(script "import gridpoly; print(gridpoly.__file__); print(gridpoly.build(17, 500, 4096, 4096).vertices.shape)")

# check(<prefix> <home> <python path>): installs into prefix and imports
# the package with HOME and PYTHONPATH set so.
function(check prefix home python_path)
    execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
        RESULT_VARIABLE status OUTPUT_QUIET)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "cmake --install --prefix ${prefix} failed (${status})")
    endif()
    if(PACKAGE_DIR)
        set(directory ${PACKAGE_DIR})
    else()
        execute_process(COMMAND ${CMAKE_COMMAND} -E env HOME=${home} ${PYTHON} -E ${SITE_DIR_SCRIPT}
            ${prefix} OUTPUT_VARIABLE directory OUTPUT_STRIP_TRAILING_WHITESPACE)
        string(REGEX REPLACE "\n.*" "" directory "${directory}")
    endif()
    set(expected "${prefix}/${directory}/gridpoly/__init__.py\n(500, 2)\n")
    if(python_path STREQUAL "-")
        set(python_path ${prefix}/${directory})
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=PYTHONPATH ${PYTHON_ENVIRONMENT}
        HOME=${home} PYTHONPATH=${python_path} ${PYTHON} -c "${script}"
        WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE status OUTPUT_VARIABLE output)
    if(NOT status EQUAL 0 OR NOT output STREQUAL expected)
        message(FATAL_ERROR "the module installed under ${prefix} (status ${status}) printed:\n"
            "${output}expected:\n${expected}")
    endif()
endfunction()

file(MAKE_DIRECTORY ${WORK_DIR}/home)
if(PACKAGE_DIR)
    check(${WORK_DIR}/prefix ${WORK_DIR}/home -)
else()
    # The user's site, read without being named: the empty PYTHONPATH adds nothing.
    check(${WORK_DIR}/home/.local ${WORK_DIR}/home "")
    check(${WORK_DIR}/prefix ${WORK_DIR}/home -)
endif()
