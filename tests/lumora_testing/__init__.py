"""Support for Lumora's end-to-end tests, benchmark and screenshot script: a private
system bus with a mock login manager, a throwaway X desktop, and one session that owns
every process it starts.

Found through PYTHONPATH (tests/ and resources/), which ctest sets for every test, with
LUMORA_LAYOUT_JSON naming the layout that the build wrote from layout.h.
"""

from .desktop import Desktop, Screen
from .privatebus import PrivateSystemBus
from .processes import ToolError, hold, run_tool, stop, wait_for, wait_until
from .session import LumoraSession
from . import layout

__all__ = ["Desktop", "LumoraSession", "PrivateSystemBus", "Screen", "ToolError", "hold",
           "layout", "run_tool", "stop", "wait_for", "wait_until"]


def __getattr__(name):
    # The points of the layout (BUTTON, SECONDS_TEXT, ...), read from the layout file on
    # first use.
    return getattr(layout, name)
