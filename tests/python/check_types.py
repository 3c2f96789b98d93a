"""The package's types: stubtest holds the extension's stubs against the
built module, and mypy --strict checks the pure-Python parts against them.

    python3 check_types.py SOURCE_DIR    (with the package on PYTHONPATH)

Exits 77 (skipped) without mypy (Debian: mypy).
"""

import importlib.util
import pathlib
import subprocess
import sys

source = pathlib.Path(sys.argv[1])
if importlib.util.find_spec("mypy") is None:
    print("mypy is missing (Debian: mypy): the types are not checked")
    sys.exit(77)

config = source / "pyproject.toml"
# Side by side; mypy's cache stays in the working directory between runs.
commands = [
    ["mypy.stubtest", "gridpoly", "--mypy-config-file", str(config),
     "--allowlist", str(source / "python" / "stubtest_allowlist.txt")],
    ["mypy", "--config-file", str(config), "--cache-dir", "mypy_cache", "-p", "gridpoly"]]
runs = [subprocess.Popen([sys.executable, "-m", *command]) for command in commands]
failed = False
for command, run in zip(commands, runs):
    if run.wait() != 0:
        print("failed: python3 -m", " ".join(command))
        failed = True
sys.exit(1 if failed else 0)
