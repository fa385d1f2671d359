// How Lumora talks to each desktop's session on Linux, in the order the desktops are looked
// for: how it asks for the power-off, and whom it asks to hold off the idle sleep while it
// counts. Kept in a header of its own so that the tests can read which desktops are asked
// how, and check that the manual page and the package description name every one of them.
#pragma once

#include <cstdint>

namespace lumora::MatiKomputer {

// Who keeps a desktop's idle timer from suspending the machine, and how to ask.
struct Inhibitor {
    const char* name;
    const char* path;
    const char* interface;
    const char* inhibit;  // answers a cookie
    const char* release;  // takes the cookie back
    // GNOME's form: Inhibit(app id, X window, reason, flags). The other is
    // org.freedesktop.PowerManagement's: Inhibit(application, reason).
    bool takesFlags;
};

// gnome-session's flag for suspending only. Never 8 (idle: it would also keep the screen on)
// nor 1 (logout: it would stand in the way of this program's own power-off).
inline constexpr std::uint32_t kInhibitSuspend = 4;

inline constexpr Inhibitor kGnomeSessionInhibitor{"org.gnome.SessionManager",
                                                  "/org/gnome/SessionManager",
                                                  "org.gnome.SessionManager",
                                                  "Inhibit",
                                                  "Uninhibit",
                                                  true};
// Served by PowerDevil on Plasma and by xfce4-power-manager itself on Xfce; on Xfce it also
// keeps the screen from blanking, which is all that service can be asked.
inline constexpr Inhibitor kPowerManagementInhibitor{"org.freedesktop.PowerManagement",
                                                     "/org/freedesktop/PowerManagement/Inhibit",
                                                     "org.freedesktop.PowerManagement.Inhibit",
                                                     "Inhibit",
                                                     "UnInhibit",
                                                     false};

// One desktop session: how it is known, how it is asked to power off, and who holds off its
// idle sleep.
struct SessionCall {
    const char* desktops;     // whose session manager answers this way, as people call them
    const char* sessionName;  // the name whose owner shows that desktop's session runs
    const char* name;
    const char* path;
    const char* interface;
    const char* method;
    bool allowSave;     // Xfce's Shutdown takes whether programs may save first
    bool startService;  // the bus starts the service for the call, as the desktop's own would
    const Inhibitor* inhibitor;
};

// The session manager is the owner of its well-known name: which desktop runs is read from
// the bus, not from variables a program may inherit from another session.
inline constexpr SessionCall kSessionCalls[] = {
    // Plasma's org.kde.Shutdown has no owner until a logout starts it (plasma-shutdown), and
    // its service file is there wherever Plasma is installed, also beside another desktop:
    // ksmserver tells Plasma's session, and only there is the service started.
    {"KDE Plasma", "org.kde.ksmserver", "org.kde.Shutdown", "/Shutdown", "org.kde.Shutdown",
     "logoutAndShutdown", false, true, &kPowerManagementInhibitor},
    {"Xfce", "org.xfce.SessionManager", "org.xfce.SessionManager", "/org/xfce/SessionManager",
     "org.xfce.Session.Manager", "Shutdown", true, false, &kPowerManagementInhibitor},
    // GNOME and Budgie have no RequestShutdown, and get Shutdown.
    {"MATE, Cinnamon", "org.gnome.SessionManager", "org.gnome.SessionManager",
     "/org/gnome/SessionManager", "org.gnome.SessionManager", "RequestShutdown", false, false,
     &kGnomeSessionInhibitor},
    {"GNOME, Budgie", "org.gnome.SessionManager", "org.gnome.SessionManager",
     "/org/gnome/SessionManager", "org.gnome.SessionManager", "Shutdown", false, false,
     &kGnomeSessionInhibitor},
};

}  // namespace lumora::MatiKomputer
