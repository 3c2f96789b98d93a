# Installs the build tree into a fresh prefix, builds the consumer project
# against it through find_package(gridpoly CONFIG REQUIRED) and once more by
# hand with the flags of pkg-config, runs them, and checks what they write
# against the pinned outputs of the same run; likewise a program that reaches
# the library only through a shared object that links it, and the README's
# example, built with the standard the package declares.
#
# cmake -D BUILD_DIR=... -D SOURCE_DIR=... -D WORK_DIR=... -D GENERATOR=...
#       -D CXX_COMPILER=... -D BINDIR=... -D LIBDIR=... -D INCLUDEDIR=...
#       -D MANDIR=... -D SHARED=ON|OFF [-D LINK_FLAGS=...]
#       -P check_installed_package.cmake
# SHARED: whether the library was built as a shared object.
# LINK_FLAGS: what the consumer must add to link an instrumented library.

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "failed (${status}): ${ARGN}")
    endif()
endfunction()

function(expect_file path)
    if(NOT EXISTS ${path})
        message(FATAL_ERROR "not installed: ${path}")
    endif()
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
expect_file(${prefix}/${MANDIR}/man1/gridpoly.1)
expect_file(${prefix}/${BINDIR}/gridpoly)
# The clock seeds it: a rare nonconvergence lists fewer lines, with status 1.
execute_process(COMMAND ${prefix}/${BINDIR}/gridpoly -a -n 5
    RESULT_VARIABLE status OUTPUT_VARIABLE tool_list)
string(REGEX MATCHALL "\n" lines "${tool_list}")
list(LENGTH lines count)
if(status GREATER 1 OR count LESS 3 OR count GREATER 5)
    message(FATAL_ERROR "installed gridpoly -a -n 5: status ${status}, ${count} lines")
endif()
if(SHARED)
    set(library_file ${LIBDIR}/libgridpoly.so)
else()
    set(library_file ${LIBDIR}/libgridpoly.a)
endif()
foreach(file ${INCLUDEDIR}/gridpoly/gridpoly.h ${INCLUDEDIR}/gridpoly/point.h
        ${library_file} ${LIBDIR}/pkgconfig/gridpoly.pc ${LIBDIR}/cmake/gridpoly/gridpolyConfig.cmake
        ${LIBDIR}/cmake/gridpoly/gridpolyConfigVersion.cmake)
    expect_file(${prefix}/${file})
endforeach()

run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/consumer -B ${WORK_DIR}/build -G ${GENERATOR}
    -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_BUILD_TYPE=Release
    "-DCMAKE_EXE_LINKER_FLAGS=${LINK_FLAGS}" "-DCMAKE_SHARED_LINKER_FLAGS=${LINK_FLAGS}"
    -DCMAKE_PREFIX_PATH=${prefix})
load_cache(${WORK_DIR}/build READ_WITH_PREFIX consumer_ gridpoly_DIR)
if(NOT consumer_gridpoly_DIR STREQUAL "${prefix}/${LIBDIR}/cmake/gridpoly")
    message(FATAL_ERROR "the consumer found gridpoly in ${consumer_gridpoly_DIR}")
endif()
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)

execute_process(COMMAND ${WORK_DIR}/build/consumer ${WORK_DIR}/image.tif
    RESULT_VARIABLE status OUTPUT_VARIABLE consumer_list)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "consumer exited with ${status}")
endif()
file(READ ${SOURCE_DIR}/tests/data/v01.txt expected_list)
if(NOT consumer_list STREQUAL expected_list)
    message(FATAL_ERROR "consumer's vertex list differs from tests/data/v01.txt:\n${consumer_list}")
endif()
run(${CMAKE_COMMAND} -E compare_files ${WORK_DIR}/image.tif ${SOURCE_DIR}/tests/data/v11.tif)

execute_process(COMMAND ${WORK_DIR}/build/readme_example
    RESULT_VARIABLE status OUTPUT_VARIABLE readme_list)
execute_process(COMMAND ${prefix}/${BINDIR}/gridpoly -f list -r 17 -n 500 -s 4096 4096
    OUTPUT_VARIABLE expected_readme_list)
if(NOT status EQUAL 0 OR NOT readme_list STREQUAL expected_readme_list)
    message(FATAL_ERROR "readme_example exited with ${status}, its list differs from the tool's")
endif()

execute_process(COMMAND ${WORK_DIR}/build/plugin_host
    RESULT_VARIABLE status OUTPUT_VARIABLE plugin_list)
if(NOT status EQUAL 0 OR NOT plugin_list STREQUAL expected_list)
    message(FATAL_ERROR "plugin_host exited with ${status}, its list:\n${plugin_list}")
endif()

# The same consumer built without CMake: only the compiler and pkg-config.
find_program(PKG_CONFIG NAMES pkg-config pkgconf)
if(NOT PKG_CONFIG)
    message(FATAL_ERROR "pkg-config is missing (Debian: pkgconf)")
endif()
set(ENV{PKG_CONFIG_PATH} ${prefix}/${LIBDIR}/pkgconfig)
execute_process(COMMAND ${PKG_CONFIG} --cflags --libs gridpoly
    RESULT_VARIABLE status OUTPUT_VARIABLE pc_flags OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "pkg-config --cflags --libs gridpoly failed (${status})")
endif()
separate_arguments(pc_flags UNIX_COMMAND "${pc_flags}")
separate_arguments(link_flags UNIX_COMMAND "${LINK_FLAGS}")
run(${CXX_COMPILER} -std=c++20 -O2 ${SOURCE_DIR}/tests/consumer/main.cpp ${pc_flags} ${link_flags}
    -o ${WORK_DIR}/consumer_pkg_config)
# pkg-config gives no run path: a shared library is found through the loader's.
set(ENV{LD_LIBRARY_PATH} ${prefix}/${LIBDIR})
execute_process(COMMAND ${WORK_DIR}/consumer_pkg_config ${WORK_DIR}/image_pkg_config.tif
    RESULT_VARIABLE status OUTPUT_VARIABLE pc_list)
if(NOT status EQUAL 0 OR NOT pc_list STREQUAL expected_list)
    message(FATAL_ERROR "the pkg-config build exited with ${status}, its list:\n${pc_list}")
endif()
run(${CMAKE_COMMAND} -E compare_files ${WORK_DIR}/image_pkg_config.tif ${SOURCE_DIR}/tests/data/v11.tif)
