// The desktop's contrast read from org.freedesktop.portal.Settings. Debian 12's portal
// (1.16) has no `contrast` key yet, but its GNOME and GTK back ends pass on every
// org.gnome.desktop setting, GNOME's high-contrast switch among them, and signal its
// changes: so both are asked of the one portal, on the session bus Qt has already
// connected, and nothing is read from disk or started at start-up.
#include "ContrastSetting.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace lumora {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kContrast = QStringLiteral("contrast");
const QString kGnomeA11y = QStringLiteral("org.gnome.desktop.a11y.interface");
const QString kGnomeHighContrast = QStringLiteral("high-contrast");

// Read answers a value inside one variant more than ReadOne does (and than the signal
// carries), for the clients that came before ReadOne: unwrapped to the value itself, so
// that old portals and new read alike.
QVariant unwrapped(QVariant value) {
    while (value.metaType() == QMetaType::fromType<QDBusVariant>()) {
        value = qvariant_cast<QDBusVariant>(value).variant();
    }
    return value;
}

}  // namespace

ContrastSetting::ContrastSetting(QObject* parent) : QObject(parent) {}

void ContrastSetting::start() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return;
    }
    // From any sender: naming the portal's service would make Qt ask the bus for its owner
    // and wait for the answer.
    bus.connect(QString(), kPath, kInterface, QStringLiteral("SettingChanged"), this,
                SLOT(settingChanged(QDBusMessage)));
    read(kAppearance, kContrast);
    read(kGnomeA11y, kGnomeHighContrast);
}

void ContrastSetting::read(const QString& group, const QString& key) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
    call << group << key;
    auto* watcher =
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, group, key] {
        watcher->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *watcher;
        // A portal without the key answers an error, and one that never answers
        // times out: either leaves the look as it is.
        if (reply.isValid()) {
            take(group, key, unwrapped(QVariant::fromValue(reply.value())));
        }
    });
}

void ContrastSetting::settingChanged(const QDBusMessage& signal) {
    const QVariantList args = signal.arguments();
    if (args.size() == 3) {
        take(args[0].toString(), args[1].toString(), unwrapped(args[2]));
    }
}

void ContrastSetting::take(const QString& group, const QString& key, const QVariant& value) {
    if (group == kAppearance && key == kContrast) {
        // 1 is "higher contrast"; 0 and values still to come mean none.
        portal_ = value.toUInt() == 1;
    } else if (group == kGnomeA11y && key == kGnomeHighContrast) {
        gnome_ = value.toBool();
    } else {
        return;
    }
    // Where the portal has its own key, it speaks for the desktop (GNOME's portals derive it
    // from the same switch).
    const bool high = portal_.value_or(gnome_.value_or(false));
    if (high != high_) {
        high_ = high;
        emit changed(high);
    }
}

}  // namespace lumora
