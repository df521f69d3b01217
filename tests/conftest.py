"""Shared fixtures: the built module under test.

The module is loaded from $PENDRIX_MODULE (the Makefile points it at the
normal or the sanitizer build), else from build/pendrix.abi3.so.
"""
import importlib.machinery
import importlib.util
import os
import sys

import pytest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)  # tests/support is importable as `support`


def load_module():
    path = os.environ.get("PENDRIX_MODULE") or os.path.join(HERE, "..", "build", "pendrix.abi3.so")
    path = os.path.abspath(path)
    loader = importlib.machinery.ExtensionFileLoader("pendrix", path)
    spec = importlib.util.spec_from_file_location("pendrix", path, loader=loader)
    mod = importlib.util.module_from_spec(spec)
    loader.exec_module(mod)
    sys.modules["pendrix"] = mod
    return mod


PX = load_module()


@pytest.fixture(scope="session")
def px():
    """The pendrix module."""
    return PX
