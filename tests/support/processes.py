"""Environments for the tools the tests start."""
import os

# What the sanitizer run sets for the interpreter (see the Makefile's
# test-asan): a tool started with these would run under the sanitizer's
# runtime too, and its own faults or leaks would be reported as the suite's.
SANITIZER_VARIABLES = ("LD_PRELOAD", "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "PYTHONMALLOC")


def without_sanitizer(env=None):
    """`env` (default: this process's) as a user's shell has it, without the
    sanitizer run's variables."""
    env = os.environ if env is None else env
    return {k: v for k, v in env.items() if k not in SANITIZER_VARIABLES}
