// The ways the Linux power-off asks a desktop session, in the order they are tried. Kept in a
// header of its own so that the tests can read which desktops are asked how, and check that
// the manual page and the package description name every one of them.
#pragma once

namespace lumora::MatiKomputer {

// One way of asking a desktop session to power off.
struct SessionCall {
    const char* desktops;     // whose session manager answers this way, as people call them
    const char* sessionName;  // the name whose owner shows that desktop's session runs
    const char* name;
    const char* path;
    const char* interface;
    const char* method;
    bool allowSave;     // Xfce's Shutdown takes whether programs may save first
    bool startService;  // the bus starts the service for the call, as the desktop's own would
};

// The session manager is the owner of its well-known name: which desktop runs is read from
// the bus, not from variables a program may inherit from another session.
inline constexpr SessionCall kSessionCalls[] = {
    // Plasma's org.kde.Shutdown has no owner until a logout starts it (plasma-shutdown), and
    // its service file is there wherever Plasma is installed, also beside another desktop:
    // ksmserver tells Plasma's session, and only there is the service started.
    {"KDE Plasma", "org.kde.ksmserver", "org.kde.Shutdown", "/Shutdown", "org.kde.Shutdown",
     "logoutAndShutdown", false, true},
    {"Xfce", "org.xfce.SessionManager", "org.xfce.SessionManager", "/org/xfce/SessionManager",
     "org.xfce.Session.Manager", "Shutdown", true, false},
    // GNOME and Budgie have no RequestShutdown, and get Shutdown.
    {"MATE, Cinnamon", "org.gnome.SessionManager", "org.gnome.SessionManager",
     "/org/gnome/SessionManager", "org.gnome.SessionManager", "RequestShutdown", false, false},
    {"GNOME, Budgie", "org.gnome.SessionManager", "org.gnome.SessionManager",
     "/org/gnome/SessionManager", "org.gnome.SessionManager", "Shutdown", false, false},
};

}  // namespace lumora::MatiKomputer
