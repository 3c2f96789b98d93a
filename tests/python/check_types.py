"""The package's types: stubtest holds the extension's stubs against the
built module, and mypy --strict checks the pure-Python parts against them.

    python3 check_types.py SOURCE_DIR    (with the package on PYTHONPATH)

Exits 77 (skipped) without mypy (Debian: mypy).
"""

import importlib.util
import pathlib
import subprocess
import sys
import tempfile

source = pathlib.Path(sys.argv[1])
if importlib.util.find_spec("mypy") is None:
    print("mypy is missing (Debian: mypy): the types are not checked")
    sys.exit(77)

config = source / "pyproject.toml"
with tempfile.TemporaryDirectory() as cache:
    for command in (
            ["mypy.stubtest", "gridpoly", "--mypy-config-file", str(config),
             "--allowlist", str(source / "python" / "stubtest_allowlist.txt")],
            ["mypy", "--config-file", str(config), "--cache-dir", cache, "-p", "gridpoly"]):
        print("python3 -m", " ".join(command), flush=True)
        if subprocess.run([sys.executable, "-m", *command], check=False).returncode != 0:
            sys.exit(1)
