"""Support for Lumora's Python tests, benchmark and screenshot script. Each module is one
thing a test stands on:

- processes: owning every process a test starts (Owner), and waiting on conditions;
- privatebus, sessionbus: private system and session buses, with mock login and session
  managers, that no test's request can leave;
- desktop: a throwaway X desktop (Xvfb, openbox, xdotool) and its screen grabs;
- wayland: a real Wayland session, GNOME's compositor headless, with its Xwayland (an X
  desktop for the same tools) or without, keys sent through the compositor, and what a
  Wayland program said to it (WAYLAND_DEBUG);
- layout: the window's layout as the build wrote it from layout.h, and the points tests
  click and look at (layout.points());
- session: one run of the program on a desktop and buses of its own (LumoraSession);
  realsession with gnomesession, plasmasession and xfcesession: the same inside a real
  desktop session manager; wine: Lumora.exe under Wine (WineSession) and its prefixes;
- screenreader (AT-SPI and a real Orca), glyphs (digits read from the screen),
  instructions (start-up counted by callgrind), desktop_setups (themes people run),
  screenshots (the README's pictures).

Found through PYTHONPATH (tests/ and resources/), which ctest sets for every test, with
LUMORA_LAYOUT_JSON naming the layout that the build wrote from layout.h.
"""

from .desktop import Desktop, Screen
from .privatebus import PrivateSystemBus
from .processes import ToolError, hold, run_tool, stop, wait_for, wait_until
from .session import LumoraSession

__all__ = ["Desktop", "LumoraSession", "PrivateSystemBus", "Screen", "ToolError", "hold",
           "run_tool", "stop", "wait_for", "wait_until"]
