"""Builds gridpoly._gridpoly for pip and python3 -m build; the rest of the
package's description is in pyproject.toml."""

import pathlib
import re

from pybind11.setup_helpers import ParallelCompile, Pybind11Extension
from setuptools import setup

TOP = pathlib.Path(__file__).resolve().parent


def version() -> str:
    """The version of CMakeLists.txt's project(), the one the command prints."""
    text = (TOP / "CMakeLists.txt").read_text(encoding="utf-8")
    found = re.search(r"project\(gridpoly\s+VERSION\s+([0-9.]+)", text)
    if found is None:
        raise RuntimeError("CMakeLists.txt names no project version")
    return found.group(1)


def sources(*groups: str) -> list[str]:
    """The files of the groups of src/sources.txt, as CMakeLists.txt reads them."""
    files: list[str] = []
    group = ""
    for line in (TOP / "src" / "sources.txt").read_text(encoding="utf-8").splitlines():
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        if re.fullmatch(r"[a-z_]+:", line):
            group = line[:-1]
        elif group in groups:
            files.append(line)
    return files


# GRIDPOLY_BUILD_JOBS compilers at once (default: one per core).
ParallelCompile("GRIDPOLY_BUILD_JOBS").install()

module = Pybind11Extension(
    "gridpoly._gridpoly",
    sources("construction", "image", "library", "python"),
    include_dirs=["include", "src", "python"],
    define_macros=[("GRIDPOLY_VERSION", f'"{version()}"')],
    # As the CMake build: optimised, and no interposition of the construction's functions.
    extra_compile_args=["-O3", "-fno-semantic-interposition"],
    extra_link_args=["-pthread"],
    cxx_std=20,
)

# Out of the CMake build directory, build/.
setup(version=version(), ext_modules=[module], options={"build": {"build_base": "build-setuptools"}})
