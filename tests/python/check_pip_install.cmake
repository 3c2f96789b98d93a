# Builds the module as a user of pip does, from a copy of the checkout: a
# wheel with python3 -m build, then pip install . into a fresh venv that sees
# Debian's packages, both without the network; the installed module must
# have the CMake build's version and build and write the same as it.
#
# cmake -D SOURCE_DIR=... -D WORK_DIR=... -D PYTHON=... -D BUILD_PYTHONPATH=...
#       -P check_pip_install.cmake

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "failed (${status}): ${ARGN}")
    endif()
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
set(copy ${WORK_DIR}/checkout)
file(MAKE_DIRECTORY ${copy})
# What a clone holds of the module's sources, without the build trees.
file(COPY ${SOURCE_DIR}/include ${SOURCE_DIR}/src DESTINATION ${copy})
file(COPY ${SOURCE_DIR}/python DESTINATION ${copy} PATTERN __pycache__ EXCLUDE
    PATTERN *.egg-info EXCLUDE)
foreach(file CMakeLists.txt pyproject.toml setup.py MANIFEST.in README.md)
    file(COPY ${SOURCE_DIR}/${file} DESTINATION ${copy})
endforeach()

# Nothing may come from an index; --no-isolation uses Debian's setuptools.
set(offline PIP_NO_INDEX=1 PIP_NO_BUILD_ISOLATION=0 PYTHONDONTWRITEBYTECODE=1)
run(${CMAKE_COMMAND} -E env ${offline} ${PYTHON} -m build --no-isolation --wheel
    --outdir ${WORK_DIR}/dist ${copy})
file(GLOB wheels ${WORK_DIR}/dist/gridpoly-*.whl)
list(LENGTH wheels count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "python3 -m build made ${count} wheels")
endif()
file(ARCHIVE_EXTRACT INPUT ${wheels} DESTINATION ${WORK_DIR}/wheel)
foreach(file __init__.py shapes.py strategies.py _gridpoly.pyi py.typed)
    if(NOT EXISTS ${WORK_DIR}/wheel/gridpoly/${file})
        message(FATAL_ERROR "the wheel has no gridpoly/${file}")
    endif()
endforeach()

run(${PYTHON} -m venv --system-site-packages ${WORK_DIR}/venv)
run(${CMAKE_COMMAND} -E env ${offline} ${WORK_DIR}/venv/bin/pip install --quiet
    --no-build-isolation ${copy})

# From outside the checkout, with nothing on PYTHONPATH: the venv's own module.
set(one_liner "import gridpoly, pickle; p = gridpoly.build(17, 500, 4096, 4096); assert pickle.loads(pickle.dumps(p)).vertices.tolist() == p.vertices.tolist(); print(gridpoly.__version__)")
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=PYTHONPATH
    ${WORK_DIR}/venv/bin/python -c "${one_liner}"
    WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE status OUTPUT_VARIABLE version)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the pip-installed module failed the one-liner (${status})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=PYTHONPATH
    ${WORK_DIR}/venv/bin/python -c "import gridpoly; print(gridpoly.__file__)"
    WORKING_DIRECTORY ${WORK_DIR} OUTPUT_VARIABLE where OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT where MATCHES "^${WORK_DIR}/venv/lib/")
    message(FATAL_ERROR "the venv imported gridpoly from ${where}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=PYTHONPATH
    ${WORK_DIR}/venv/bin/python ${SOURCE_DIR}/tests/python/same_module.py
    WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE status OUTPUT_VARIABLE pip_digest)
execute_process(COMMAND ${CMAKE_COMMAND} -E env ${PYTHON_ENVIRONMENT} PYTHONPATH=${BUILD_PYTHONPATH}
    ${PYTHON} ${SOURCE_DIR}/tests/python/same_module.py
    WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE cmake_status OUTPUT_VARIABLE cmake_digest)
if(NOT status EQUAL 0 OR NOT cmake_status EQUAL 0 OR NOT pip_digest STREQUAL cmake_digest)
    message(FATAL_ERROR "pip's module (${status}) printed ${pip_digest}"
        "CMake's (${cmake_status}) printed ${cmake_digest}")
endif()
string(REGEX REPLACE " .*" "\n" cmake_version "${cmake_digest}")
if(NOT version STREQUAL cmake_version)
    message(FATAL_ERROR "pip's module has version ${version}, CMake's ${cmake_version}")
endif()
