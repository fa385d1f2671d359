"""The desktop set-ups people run the window under, each as the environment and the
configuration files a desktop session would give it. The end-to-end tests and the
screenshot script take them from here (lumora_testing.desktop_setups)."""

import contextlib
import os
import shutil
import tempfile

GNOME = {"XDG_CURRENT_DESKTOP": "GNOME"}


def gtk_theme(name):
    """GNOME's GTK theme, which Qt's gtk3 platform theme follows with no variable set."""
    return GNOME, {"gtk-3.0/settings.ini": "[Settings]\ngtk-theme-name=%s\n" % name}


def qt6ct_colours(scheme):
    """A colour scheme chosen in qt6ct, the Qt configuration tool of desktops without
    their own Qt integration."""
    return {"QT_QPA_PLATFORMTHEME": "qt6ct"}, {
        "qt6ct/qt6ct.conf": "[Appearance]\ncustom_palette=true\n"
                            "color_scheme_path=/usr/share/qt6ct/colors/%s.conf\n" % scheme}


# name: (environment, files under $XDG_CONFIG_HOME); the plain desktop first, as the one
# the others are compared with.
SETUPS = {
    "default": ({}, {}),
    "gtk3 Adwaita": gtk_theme("Adwaita"),
    "gtk3 Adwaita-dark": gtk_theme("Adwaita-dark"),
    "style Adwaita-Dark": ({"QT_STYLE_OVERRIDE": "Adwaita-Dark"}, {}),
    "style HighContrastInverse": ({"QT_STYLE_OVERRIDE": "HighContrastInverse"}, {}),
    "qt6ct darker": qt6ct_colours("darker"),
}


@contextlib.contextmanager
def desktop_setup(name):
    """The extra environment for a program under the set-up `name`, with its
    configuration files in a folder of their own for as long as the block runs."""
    variables, files = SETUPS[name]
    config = tempfile.mkdtemp(prefix="lumora-config-")
    try:
        for path, text in files.items():
            full = os.path.join(config, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as f:
                f.write(text)
        yield dict(variables, XDG_CONFIG_HOME=config)
    finally:
        shutil.rmtree(config, ignore_errors=True)
