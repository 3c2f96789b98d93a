import os
import subprocess

import pytest
from hypothesis import settings

# Repeatable property runs, small enough for a two-core CI machine.
settings.register_profile("gridpoly", max_examples=100, deadline=None, database=None,
                          derandomize=True)
settings.load_profile("gridpoly")


class Command:
    """The built gridpoly executable, run with its clock fixed at a chosen second."""

    def __init__(self, executable, fake_clock):
        self.executable = executable
        self.fake_clock = fake_clock

    def run(self, args, second):
        # After what is preloaded already: a sanitizer runtime must stay first.
        preload = ":".join(filter(None, [os.environ.get("LD_PRELOAD"), self.fake_clock]))
        env = dict(os.environ, LD_PRELOAD=preload, GRIDPOLY_FAKE_CLOCK=str(second))
        return subprocess.run([self.executable, *args], env=env, capture_output=True, check=False)


@pytest.fixture(scope="session")
def command():
    return Command(os.environ["GRIDPOLY_EXECUTABLE"], os.environ["GRIDPOLY_FAKE_CLOCK_LIBRARY"])
