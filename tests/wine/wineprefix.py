"""The Wine prefixes the Windows tests run in: one per build and display scale, each made
once and then reused. The 96 DPI one is made by wineboot; each other one is a copy of it
with its own HKCU\\Control Panel\\Desktop\\LogPixels, which Wine takes as the DPI.
A prefix is 1.3 GB, nearly all of it the Windows DLLs and programs Wine installs and then
only maps, so a copy shares those with the 96 DPI one as hard links and copies the rest.

    /usr/bin/python3 wineprefix.py   makes the prefix for LUMORA_WINE_DPI under
                                     LUMORA_WINE_PREFIXES if it is not there yet
"""

import fcntl
import os
import shutil
import subprocess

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


def _path(root, dpi):
    return os.path.join(os.path.abspath(root), "prefix-%d" % dpi)  # Wine takes no relative one


def prefix(root, dpi=BASE_DPI):
    """The path of the prefix for dpi under root, made first if need be."""
    os.makedirs(root, exist_ok=True)
    path = _path(root, dpi)
    ready = os.path.join(path, READY)
    with open(path + ".lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if not os.path.exists(ready):
            shutil.rmtree(path, ignore_errors=True)
            if dpi == BASE_DPI:
                _boot(path)
            else:
                base = prefix(root, BASE_DPI)
                _copy(base, path)
                _set_dpi(path, dpi)
            open(ready, "w").close()
    return path


def stop(prefix_path):
    """Waits until every Wine process of the prefix has ended, killing what is left."""
    env = wine_env(prefix_path)
    try:
        subprocess.run(["wineserver", "-w"], env=env, timeout=30)
    except subprocess.TimeoutExpired:
        subprocess.run(["wineserver", "-k"], env=env, timeout=30)


def from_environment():
    """The prefix ctest's environment names, made first if need be."""
    return prefix(os.environ["LUMORA_WINE_PREFIXES"],
                  int(os.environ.get("LUMORA_WINE_DPI", BASE_DPI)))


if __name__ == "__main__":
    made = from_environment()
    # Full copies of every prefix once filled a CI machine's disk.
    base = _path(os.environ["LUMORA_WINE_PREFIXES"], BASE_DPI)
    shared = os.path.join("drive_c", "windows", "system32", "user32.dll")
    if not os.path.samefile(os.path.join(made, shared), os.path.join(base, shared)):
        raise SystemExit("%s holds its own copy of %s" % (made, shared))
    print(made)
