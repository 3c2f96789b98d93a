# Makes the Debian packages of a build tree with cpack -G DEB, checks their
# names, files and dependencies, extracts them with dpkg-deb -x into one
# tree, and uses that tree as a user of the packages would: the tool prints
# the version and writes the build tree's bytes, a consumer builds against
# the headers, library, CMake package and gridpoly.pc, and the module imports
# from usr/lib/python3/dist-packages and builds what the build tree's does.
#
# cmake -D BUILD_DIR=... -D SOURCE_DIR=... -D WORK_DIR=... -D GENERATOR=...
#       -D CXX_COMPILER=... -D VERSION=... -D SHARED=ON|OFF [-D PYTHON=...]
#       -P check_debian_package.cmake
# SHARED: whether the library is a shared object (its own package then).
# PYTHON: the interpreter the module was built for, when it was.

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "failed (${status}): ${ARGN}")
    endif()
endfunction()

find_program(DPKG_DEB dpkg-deb)
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
if(NOT DPKG_DEB OR NOT DPKG_SHLIBDEPS)
    message("dpkg-deb or dpkg-shlibdeps is missing (Debian: dpkg-dev): skipped")
    return()
endif()

file(REMOVE_RECURSE ${WORK_DIR})
run(${CMAKE_COMMAND} -E env --unset=DESTDIR cpack -G DEB --config ${BUILD_DIR}/CPackConfig.cmake
    -B ${WORK_DIR}/packages)
set(names gridpoly libgridpoly-dev)
if(SHARED)
    string(REGEX REPLACE "\\..*" "" major "${VERSION}")
    list(APPEND names libgridpoly${major})
endif()
if(PYTHON)
    list(APPEND names python3-gridpoly)
endif()
file(GLOB made RELATIVE ${WORK_DIR}/packages ${WORK_DIR}/packages/*.deb)
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE arch
    OUTPUT_STRIP_TRAILING_WHITESPACE)
set(root ${WORK_DIR}/root)
foreach(name ${names})
    set(deb ${WORK_DIR}/packages/${name}_${VERSION}-1_${arch}.deb)
    if(NOT EXISTS ${deb})
        message(FATAL_ERROR "cpack made ${made}, not ${name}_${VERSION}-1_${arch}.deb")
    endif()
    execute_process(COMMAND ${DPKG_DEB} -f ${deb} Depends OUTPUT_VARIABLE depends_${name}
        OUTPUT_STRIP_TRAILING_WHITESPACE)
    run(${DPKG_DEB} -x ${deb} ${root})
endforeach()
list(LENGTH made count)
list(LENGTH names expected_count)
if(NOT count EQUAL expected_count)
    message(FATAL_ERROR "cpack made ${made}")
endif()

# With the archive the tool has the C++ runtime inside: only the C library.
if(SHARED)
    set(library usr/lib/libgridpoly.so)
    set(tool_depends "^libgridpoly${major} \\(= ${VERSION}-1\\), libc6 \\(>= [0-9.]+\\), ")
else()
    set(library usr/lib/libgridpoly.a)
    set(tool_depends "^libc6 \\(>= [0-9.]+\\)$")
endif()
if(NOT depends_gridpoly MATCHES "${tool_depends}")
    message(FATAL_ERROR "gridpoly depends on: ${depends_gridpoly}")
endif()
foreach(file usr/bin/gridpoly usr/share/man/man1/gridpoly.1 usr/include/gridpoly/gridpoly.h
        ${library} usr/lib/pkgconfig/gridpoly.pc usr/lib/cmake/gridpoly/gridpolyConfig.cmake)
    if(NOT EXISTS ${root}/${file})
        message(FATAL_ERROR "no package holds /${file}")
    endif()
endforeach()

execute_process(COMMAND ${root}/usr/bin/gridpoly -V OUTPUT_VARIABLE printed RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT printed STREQUAL "gridpoly ${VERSION}\n")
    message(FATAL_ERROR "the packaged gridpoly -V (${status}) printed: ${printed}")
endif()
foreach(args "-f;list;-r;17;-n;500;-s;4096;4096" "-f;wkt;-r;5;-c;20;-n;40" "-r;9;-n;300;-s;512"
        "-f;svg;-r;1;-n;300;-s;1024;-H;8" "-f;geojson;-r;3;-n;200;-s;512;-m;5;-H;2")
    execute_process(COMMAND ${root}/usr/bin/gridpoly ${args} OUTPUT_FILE ${WORK_DIR}/packaged.out
        RESULT_VARIABLE packaged_status)
    execute_process(COMMAND ${BUILD_DIR}/gridpoly ${args} OUTPUT_FILE ${WORK_DIR}/built.out
        RESULT_VARIABLE built_status)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK_DIR}/packaged.out
        ${WORK_DIR}/built.out RESULT_VARIABLE differ)
    if(NOT packaged_status EQUAL built_status OR differ)
        message(FATAL_ERROR "gridpoly ${args}: the packaged tool (${packaged_status}) and the "
            "built one (${built_status}) differ")
    endif()
endforeach()

# The consumer project of the installed-package test, against the packages.
run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/consumer -B ${WORK_DIR}/consumer -G ${GENERATOR}
    -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_PREFIX_PATH=${root}/usr -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF)
load_cache(${WORK_DIR}/consumer READ_WITH_PREFIX consumer_ gridpoly_DIR)
if(NOT consumer_gridpoly_DIR STREQUAL "${root}/usr/lib/cmake/gridpoly")
    message(FATAL_ERROR "the consumer found gridpoly in ${consumer_gridpoly_DIR}")
endif()
run(${CMAKE_COMMAND} --build ${WORK_DIR}/consumer)
execute_process(COMMAND ${WORK_DIR}/consumer/consumer ${WORK_DIR}/image.tif
    RESULT_VARIABLE status OUTPUT_VARIABLE consumer_list)
file(READ ${SOURCE_DIR}/tests/data/v01.txt expected_list)
if(NOT status EQUAL 0 OR NOT consumer_list STREQUAL expected_list)
    message(FATAL_ERROR "the consumer built against the packages exited with ${status}")
endif()
find_program(PKG_CONFIG NAMES pkg-config pkgconf)
if(PKG_CONFIG)
    set(ENV{PKG_CONFIG_PATH} ${root}/usr/lib/pkgconfig)
    execute_process(COMMAND ${PKG_CONFIG} --cflags --libs gridpoly OUTPUT_VARIABLE pc_flags
        OUTPUT_STRIP_TRAILING_WHITESPACE)
    separate_arguments(pc_flags UNIX_COMMAND "${pc_flags}")
    run(${CXX_COMPILER} -std=c++20 -O2 ${SOURCE_DIR}/tests/consumer/readme_example.cpp ${pc_flags}
        -o ${WORK_DIR}/readme_example)
    run(${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${root}/usr/lib ${WORK_DIR}/readme_example
        OUTPUT_QUIET)
endif()

if(PYTHON)
    if(NOT depends_python3-gridpoly MATCHES "python3 \\(>= 3\\.[0-9]+\\), python3 \\(<< 3\\.[0-9]+\\), python3-numpy"
            OR NOT depends_python3-gridpoly MATCHES "libc6")
        message(FATAL_ERROR "python3-gridpoly depends on: ${depends_python3-gridpoly}")
    endif()
    set(site ${root}/usr/lib/python3/dist-packages)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env PYTHONPATH=${site} ${PYTHON} -c
        "import gridpoly; print(gridpoly.__file__, gridpoly.__version__)"
        WORKING_DIRECTORY ${WORK_DIR} OUTPUT_VARIABLE printed RESULT_VARIABLE status)
    if(NOT status EQUAL 0 OR NOT printed STREQUAL "${site}/gridpoly/__init__.py ${VERSION}\n")
        message(FATAL_ERROR "the packaged module (${status}) printed: ${printed}")
    endif()
    foreach(path ${site} ${BUILD_DIR}/python)
        execute_process(COMMAND ${CMAKE_COMMAND} -E env PYTHONPATH=${path} ${PYTHON}
            ${SOURCE_DIR}/tests/python/same_module.py WORKING_DIRECTORY ${WORK_DIR}
            OUTPUT_VARIABLE digest_${path} RESULT_VARIABLE status)
        if(NOT status EQUAL 0)
            message(FATAL_ERROR "same_module.py failed with the module in ${path}")
        endif()
    endforeach()
    if(NOT digest_${site} STREQUAL digest_${BUILD_DIR}/python)
        message(FATAL_ERROR "the packaged module builds otherwise than the build tree's")
    endif()
endif()
