"""Support for Lumora's end-to-end tests, benchmark and screenshot script: a private
system bus with a mock login manager, a throwaway X desktop, and one session that owns
every process it starts.

Found through PYTHONPATH (tests/ and resources/), which ctest sets for every test.
"""

from .desktop import Desktop, Screen
from .privatebus import PrivateSystemBus
from .processes import ToolError, hold, run_tool, stop, wait_for, wait_until
from .session import (BUTTON, BUTTON_CAPTION_BOX, HOURS_TEXT, LAYOUT_COLOURS, MINUTES_TEXT,
                      SECONDS_ARROW, SECONDS_TEXT, LumoraSession)

__all__ = ["BUTTON", "BUTTON_CAPTION_BOX", "HOURS_TEXT", "LAYOUT_COLOURS", "MINUTES_TEXT",
           "SECONDS_ARROW", "SECONDS_TEXT", "Desktop", "LumoraSession", "PrivateSystemBus",
           "Screen", "ToolError", "hold", "run_tool", "stop", "wait_for", "wait_until"]
