"""Lumora.exe under Wine on a desktop of its own (WineSession), and the Wine prefixes the
Windows tests run in: one per build and display scale, each made once and then reused
(tests/wine/make_prefix.py makes them for ctest). The 96 DPI one is made by wineboot; each
other one is a copy of it with its own HKCU\\Control Panel\\Desktop\\LogPixels, which Wine
takes as the DPI, and each one with a colour scheme of its own (SCHEMES) a copy with those
system colours in HKCU\Control Panel\Colors. A prefix is 1.3 GB, nearly all of it the Windows DLLs and programs Wine
installs and then only maps, so a copy shares those with the 96 DPI one as hard links and
copies the rest.
"""

import fcntl
import os
import shutil
import subprocess

from .processes import run_tool
from .session import LumoraSession

BASE_DPI = 96
READY = ".lumora-ready"  # in a prefix once it is wholly made
# No .NET or HTML engine: nothing here needs them, and Wine would offer to download both.
SETTINGS = {"WINEDEBUG": "-all", "WINEDLLOVERRIDES": "mscoree,mshtml="}


def wine_env(prefix, base=None):
    """The environment for running Wine in prefix, on top of base (os.environ)."""
    env = dict(os.environ if base is None else base)
    env.update(SETTINGS)
    env["WINEPREFIX"] = prefix
    return env


def _boot(path):
    env = wine_env(path, dict(os.environ, DISPLAY=""))
    subprocess.run(["wineboot", "--init"], env=env, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=600)
    subprocess.run(["wineserver", "-w"], env=env, timeout=600)


def _set_dpi(path, dpi):
    env = wine_env(path, dict(os.environ, DISPLAY=""))
    subprocess.run(["wine", "reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels",
                    "/t", "REG_DWORD", "/d", str(dpi), "/f"], env=env, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True, timeout=300)
    subprocess.run(["wineserver", "-w"], env=env, timeout=300)


# A colour scheme of black and white only, as a high-contrast theme sets the system colours
# (HKCU\Control Panel\Colors, which Wine's GetSysColor follows): white text on black
# throughout, white edges, and visual styles off, so that the controls draw in these
# colours as Windows' high-contrast themes have them do.
BLACK_AND_WHITE = "black-and-white"
_WHITE, _BLACK = "255 255 255", "0 0 0"
_WHITE_COLOURS = ("WindowText", "ButtonText", "GrayText", "ButtonHilight", "ButtonLight",
                  "ButtonShadow", "ButtonDkShadow", "Hilight", "MenuText", "MenuHilight",
                  "InfoText", "TitleText", "InactiveTitleText", "WindowFrame",
                  "HotTrackingColor")
_BLACK_COLOURS = ("Window", "ButtonFace", "HilightText", "Menu", "MenuBar", "InfoWindow",
                  "Scrollbar", "Background", "AppWorkSpace", "ActiveTitle", "InactiveTitle",
                  "GradientActiveTitle", "GradientInactiveTitle", "ActiveBorder",
                  "InactiveBorder", "ButtonAlternateFace")
SCHEMES = {
    BLACK_AND_WHITE: [r"[HKEY_CURRENT_USER\Control Panel\Colors]"] +
    ['"%s"="%s"' % (name, _WHITE) for name in _WHITE_COLOURS] +
    ['"%s"="%s"' % (name, _BLACK) for name in _BLACK_COLOURS] +
    [r"[HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\ThemeManager]",
     '"ThemeActive"="0"'],
}


def _set_scheme(path, scheme):
    env = wine_env(path, dict(os.environ, DISPLAY=""))
    reg = os.path.join(path, "scheme.reg")
    with open(reg, "w", encoding="utf-16") as f:
        f.write("Windows Registry Editor Version 5.00\r\n\r\n" +
                "\r\n".join(SCHEMES[scheme]) + "\r\n")
    subprocess.run(["wine", "reg", "import", reg], env=env, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True, timeout=300)
    subprocess.run(["wineserver", "-w"], env=env, timeout=300)


def _is_pe_image(path):
    with open(path, "rb") as f:
        return f.read(2) == b"MZ"


def _copy(base, path):
    """Copies the prefix base to path, linking rather than copying the PE images."""
    def link_or_copy(src, dst):
        if _is_pe_image(src):
            os.link(src, dst)
        else:
            shutil.copy2(src, dst)
    shutil.copytree(base, path, symlinks=True, copy_function=link_or_copy,
                    ignore=shutil.ignore_patterns(READY))


def _path(root, dpi, scheme=None):
    name = "prefix-%d" % dpi + ("-" + scheme if scheme else "")
    return os.path.join(os.path.abspath(root), name)  # Wine takes no relative one


def prefix(root, dpi=BASE_DPI, scheme=None):
    """The path of the prefix for dpi under root, with the colour scheme of SCHEMES named
    (Wine's own colours unless told), made first if need be."""
    os.makedirs(root, exist_ok=True)
    path = _path(root, dpi, scheme)
    ready = os.path.join(path, READY)
    with open(path + ".lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if not os.path.exists(ready):
            shutil.rmtree(path, ignore_errors=True)
            if dpi == BASE_DPI and scheme is None:
                _boot(path)
            else:
                base = prefix(root, BASE_DPI)
                _copy(base, path)
                if dpi != BASE_DPI:
                    _set_dpi(path, dpi)
                if scheme is not None:
                    _set_scheme(path, scheme)
            open(ready, "w").close()
    return path


def stop(prefix_path):
    """Waits until every Wine process of the prefix has ended, killing what is left."""
    env = wine_env(prefix_path)
    try:
        subprocess.run(["wineserver", "-w"], env=env, timeout=30)
    except subprocess.TimeoutExpired:
        subprocess.run(["wineserver", "-k"], env=env, timeout=30)


def shared_with_base(root, path):
    """Whether the prefix at path shares the base prefix's DLLs, rather than holding copies
    of its own: full copies of every prefix once filled a CI machine's disk."""
    dll = os.path.join("drive_c", "windows", "system32", "user32.dll")
    return os.path.samefile(os.path.join(path, dll), os.path.join(_path(root, BASE_DPI), dll))


def from_environment():
    """The prefix ctest's environment names, made first if need be."""
    return prefix(os.environ["LUMORA_WINE_PREFIXES"],
                  int(os.environ.get("LUMORA_WINE_DPI", BASE_DPI)))


class WineSession(LumoraSession):
    """Lumora.exe (exe) started by Wine in the prefix for dpi (and colour scheme) under
    prefixes, on a desktop and buses of its own. On close the prefix's Wine processes are
    waited for, after the program has been ended."""

    def __init__(self, exe, prefixes, dpi=BASE_DPI, scheme=None):
        path = prefix(prefixes, dpi, scheme)
        self.exe = exe
        super().__init__()
        with self.closed_on_failure():
            # What Wine needs of wine_env(): the rest is the session's own.
            self.wine_env = {k: v for k, v in wine_env(path).items()
                             if k in SETTINGS or k == "WINEPREFIX"}
            self.callback(stop, path)
            # Windows' windows carry the process id of no process the test started.
            self.start(["wine", exe], self.wine_env, by_pid=False, start_timeout=60)

    def program_pids(self):
        """The processes of this session's prefix that run its exe (Lumora.exe)."""
        name = os.path.basename(self.exe).encode()
        prefix = ("WINEPREFIX=" + self.wine_env["WINEPREFIX"]).encode()
        pids = []
        for entry in os.listdir("/proc"):
            try:
                with open("/proc/%s/cmdline" % entry, "rb") as f:
                    argv = f.read().split(b"\0")
                with open("/proc/%s/environ" % entry, "rb") as f:
                    env = f.read().split(b"\0")
            except OSError:  # not a process, or one that has ended
                continue
            program = argv[0].strip().replace(b"\\", b"/")
            if program.endswith(b"/" + name) and prefix in env:
                pids.append(int(entry))
        return pids

    def run_wine(self, argv, timeout=60):
        """Runs a Windows program to its end in the same Wine session; gives its output."""
        return run_tool(["wine"] + list(argv), env=self.env(self.wine_env), timeout=timeout)
