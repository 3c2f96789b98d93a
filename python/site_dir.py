"""Prints where this interpreter looks for packages under a prefix.

    python3 site_dir.py PREFIX

The first line is that directory relative to PREFIX, the one that cmake
--install fills: the first of the interpreter's own package directories (its
path, then the user's site) that lies under PREFIX/lib or PREFIX/lib64, or,
for a prefix it never reads, the standard layout's platlib. The second line
is "searched" or "not searched". Run it with -E, so that PYTHONPATH plays
no part.
"""

import os
import site
import sys
import sysconfig


def site_dir(prefix: str) -> tuple[str, bool]:
    prefix = os.path.normpath(os.path.abspath(prefix))
    searched = [p for p in sys.path if os.path.basename(p) in ("site-packages", "dist-packages")]
    searched.append(site.getusersitepackages())
    for path in searched:
        relative = os.path.relpath(os.path.normpath(os.path.abspath(path)), prefix)
        if relative.split(os.sep)[0] in ("lib", "lib64"):
            return relative, True
    layout = sysconfig.get_path("platlib", "posix_prefix", vars={"base": prefix, "platbase": prefix})
    return os.path.relpath(layout, prefix), False


if __name__ == "__main__":
    directory, found = site_dir(sys.argv[1])
    print(directory)
    print("searched" if found else "not searched")
