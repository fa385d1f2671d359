// The real Qt window, offscreen: its layout, colours, focus, lists, and the countdown
// driven through its own controls with a fake power-off, its clock moved on by the test.
#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QStyleFactory>
#include <QTimer>
#include <QTimerEvent>
#include <QVersionNumber>
#include <QtTest>
#include <algorithm>

#include "LayoutToQt.h"
#include "Shutdown.h"
#include "ShutdownWindow.h"
#include "StayAwake_linux.h"
#include "arithmetic.h"
#include "layout.h"
#include "texts.h"

using lumora::ShutdownWindow;
using lumora::toQColor;
using lumora::toQRect;
namespace layout = lumora::layout;
namespace teks = lumora::teks;

// Waits, the events flowing, up to `ms` milliseconds (none when that is past) for `actual` to
// equal `expected`, then compares them. QTRY_COMPARE_WITH_TIMEOUT's own loop narrows Qt 6.8's
// milliseconds to int, which -Wconversion refuses, so the waiting is QTest::qWaitFor's.
#define LUMORA_TRY_COMPARE(actual, expected, ms)                                        \
    do {                                                                                \
        (void)QTest::qWaitFor([&] { return (actual) == (expected); }, std::max(0, ms)); \
        QCOMPARE(actual, expected);                                                     \
    } while (false)

namespace {

// One of the program's words, as the window shows it.
QString word(const std::string& text) {
    return QString::fromStdString(text);
}

// QRect::center works from the last pixel inside the rectangle, so 10 pixels from 0 give (0 + 9) /
// 2 = 4. The result is a pixel of the shape itself, as the colour samples need.
QPoint middle(layout::Rect r) {
    return toQRect(r).center();
}

// These two names rest on the order of kShapes: the shadow comes first and the banner second. The
// colour samples and the label checks read through them, so reordering the table changes what they
// test.
const layout::Shape& kShadow = layout::kShapes[0];
const layout::Shape& kBanner = layout::kShapes[1];

// Every label of the window: those on the banner and the pickers' own.
QList<layout::Label> allLabels() {
    QList<layout::Label> labels(std::begin(layout::kLabels), std::end(layout::kLabels));
    for (const layout::PickerBox& box : layout::kPickerBoxes) {
        labels << box.label;
    }
    return labels;
}

// A desktop whose colour scheme is dark throughout, as Adwaita-dark gives it.
QPalette darkPalette() {
    // The two-argument constructor takes the button colour and then the window colour, and derives
    // the other roles from them. The text and base roles are then set by hand to make the scheme
    // dark throughout.
    QPalette dark(QColor(53, 53, 53), QColor(40, 40, 40));
    dark.setColor(QPalette::WindowText, QColor(238, 238, 236));
    dark.setColor(QPalette::Text, QColor(238, 238, 236));
    dark.setColor(QPalette::ButtonText, QColor(238, 238, 236));
    dark.setColor(QPalette::Base, QColor(45, 45, 45));
    // setColor without a group writes the role for every group, the disabled one included. These
    // two lines therefore have to come after the general Text and Base, which would otherwise
    // overwrite them.
    dark.setColor(QPalette::Disabled, QPalette::Text, QColor(60, 60, 60));
    dark.setColor(QPalette::Disabled, QPalette::Base, QColor(50, 50, 50));
    return dark;
}

// The system's clocks, moved on by the test: each tick it sends comes with the time it was
// due at, as the timer's own would.
struct MovedClocks {
    static inline std::chrono::nanoseconds ahead{};

    static int clockGettime(clockid_t clock, timespec* time) {
        const int result = clock_gettime(clock, time);
        const auto moved =
            std::chrono::seconds(time->tv_sec) + std::chrono::nanoseconds(time->tv_nsec) + ahead;
        time->tv_sec =
            static_cast<time_t>(std::chrono::duration_cast<std::chrono::seconds>(moved).count());
        time->tv_nsec = static_cast<long>((moved % std::chrono::seconds(1)).count());
        return result;
    }
};

// A desktop's high-contrast theme: white texts on a dark blue, every one at 7:1 or more.
const QColor kThemeBackground(0, 0, 96);
QPalette highContrastTheme() {
    QPalette theme(QColor(Qt::white), kThemeBackground);
    for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button}) {
        theme.setColor(role, kThemeBackground);
    }
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::Highlight}) {
        theme.setColor(role, Qt::white);
    }
    theme.setColor(QPalette::HighlightedText, kThemeBackground);
    return theme;
}

}  // namespace

class WindowTest : public QObject {
    Q_OBJECT

  private:
    // The window's power-off callback counts its calls here and answers with accept. It reads
    // accept when it is called, so a test can set a refusal after init has already built the
    // window.
    int powerOffs = 0;
    bool accept = true;
    std::unique_ptr<ShutdownWindow> window;

    template <typename T>
    T* child(const char* name) {
        T* w = window->findChild<T*>(QString::fromLatin1(name));
        if (w == nullptr) {
            qFatal("no child %s", name);
        }
        return w;
    }
    QComboBox* combo(int n) { return child<QComboBox>(layout::kPickerBoxes[n - 1].name); }
    QPushButton* button() { return child<QPushButton>(layout::kCommand1.name); }
    QWidget* picture() { return child<QWidget>(layout::kPicture1.name); }
    QTimer* timer() { return child<QTimer>("Timer1"); }
    // Timer1's tick, at once, with the clocks moved on to when it was due.
    void tick() {
        QVERIFY(timer()->isActive());
        MovedClocks::ahead += std::chrono::milliseconds(timer()->remainingTime());
        QTimerEvent e(timer()->timerId());
        QCoreApplication::sendEvent(timer(), &e);
    }
    void type(const QString& h, const QString& m, const QString& s) {
        combo(1)->setEditText(h);
        combo(2)->setEditText(m);
        combo(3)->setEditText(s);
    }
    QStringList shown() {
        return {combo(1)->currentText(), combo(2)->currentText(), combo(3)->currentText()};
    }
    // The window at rest, its seconds list open, and the window counting down.
    QList<QImage> looks() {
        QList<QImage> images{window->grab().toImage()};
        combo(3)->showPopup();
        images << combo(3)->view()->window()->grab().toImage();
        combo(3)->hidePopup();
        type("00", "30", "00");
        button()->setFocus();
        QTest::mouseClick(button(), Qt::LeftButton);
        tick();
        images << window->grab().toImage();
        QTest::mouseClick(button(), Qt::LeftButton);
        type("00", "00", "00");
        return images;
    }
    // Each of looks() as another, to the pixel.
    static void sameLooks(const QList<QImage>& got, const QList<QImage>& want) {
        QCOMPARE(got.size(), want.size());
        for (int i = 0; i < got.size(); ++i) {
            QVERIFY2(got[i] == want[i], qPrintable(QStringLiteral("look %1").arg(i)));
        }
    }

  private slots:
    void initTestCase() { lumora::StayAwake::clockGettime = &MovedClocks::clockGettime; }
    void cleanupTestCase() { lumora::StayAwake::clockGettime = &clock_gettime; }

    void init() {
        // One WindowTest object serves the whole run, so what an earlier test counted or refused
        // has to be cleared here.
        powerOffs = 0;
        accept = true;
        // No hold on sleep: the test's window must not reach the session it runs in.
        window = std::make_unique<ShutdownWindow>(
            [this] {
                ++powerOffs;
                return accept;
            },
            lumora::TakeHold{});
        window->show();
        window->activateWindow();
        // The lists are filled on the first activation, so the tests may rely on filled lists only
        // once the window is active. If this check fails, QtTest skips the test function.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }
    // Runs after a failed test too, so a countdown that was left going ends with its window and
    // cannot reach the next test.
    void cleanup() { window.reset(); }

    void opensAsLaidOut() {
        QCOMPARE(window->windowTitle(), word(teks::kJudul));
        QCOMPARE(window->size(), QSize(240, 176));
        // Equal minimum and maximum sizes are what keeps the user from resizing the window.
        QCOMPARE(window->minimumSize(), window->maximumSize());
        QVERIFY(window->windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(!(window->windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(shown(), (QStringList{"00", "00", "00"}));
        QCOMPARE(button()->text(), word(teks::kMulai));
        QCOMPARE(QApplication::focusWidget(), button());
        QVERIFY(!timer()->isActive());
        const QList<QSize> icons = window->windowIcon().availableSizes();
        QVERIFY(icons.contains(QSize(32, 32)));
        QVERIFY(icons.contains(QSize(16, 16)));
    }

    void controlGeometry_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("rect");
        for (const layout::PickerBox& box : layout::kPickerBoxes) {
            QTest::newRow(box.name) << box.name << toQRect(box.rect);
        }
        QTest::newRow(layout::kCommand1.name)
            << layout::kCommand1.name << toQRect(layout::kCommand1.rect);
        QTest::newRow(layout::kPicture1.name)
            << layout::kPicture1.name << toQRect(layout::kPicture1.rect);
        for (const layout::Label& label : allLabels()) {
            // Labels that size themselves depend on the font in use, so their layout size is no
            // measure for them. labelsSizedToTheirText takes those instead.
            if (!label.sizesToText) {
                QTest::newRow(label.name) << label.name << toQRect(label.rect);
            }
        }
    }
    void controlGeometry() {
        QFETCH(QString, name);
        QFETCH(QRect, rect);
        auto* w = window->findChild<QWidget*>(name);
        QVERIFY(w != nullptr);
        // geometry() is relative to the parent widget, so it equals the layout's rectangle only
        // while the control's parent begins at the window's top left corner.
        QCOMPARE(w->geometry(), rect);
    }

    // A label that sizes itself starts where the layout says and is as large as its
    // text in its font, not the layout's size.
    void labelsSizedToTheirText_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QString>("text");
        for (const layout::Label& label : allLabels()) {
            if (label.sizesToText) {
                QTest::newRow(label.name)
                    << label.name << toQRect(label.rect).topLeft() << QString::fromUtf8(label.text);
            }
        }
    }
    void labelsSizedToTheirText() {
        QFETCH(QString, name);
        QFETCH(QPoint, at);
        QFETCH(QString, text);
        auto* label = window->findChild<QLabel*>(name);
        QVERIFY(label != nullptr);
        QCOMPARE(label->text(), text);
        QCOMPARE(label->pos(), at);
        const QFontMetrics metrics(label->font());
        // Without the single-line flag, size() breaks the text at its newlines, so a label of
        // several lines is measured at its full height. Equality also means that the label adds no
        // margin of its own.
        QCOMPARE(label->size(), metrics.size(0, text));
    }

    // Grown or shrunk to their texts in the face that stands in, the labels that size
    // themselves still lie where the layout puts them: on the banner, or clear of every
    // other control.
    void labelsStayInTheirPlaces_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("onBanner");
        const QRect banner = toQRect(kBanner.rect);
        for (const layout::Label& label : allLabels()) {
            if (label.sizesToText) {
                // Which rule a label falls under is decided by its layout rectangle, not by its
                // size on screen. A label that grows past the banner's edge therefore still counts
                // as a banner label, and fails for not lying wholly inside.
                QTest::newRow(label.name) << label.name << banner.intersects(toQRect(label.rect));
            }
        }
    }
    void labelsStayInTheirPlaces() {
        QFETCH(QString, name);
        QFETCH(bool, onBanner);
        const QRect at = child<QLabel>(qPrintable(name))->geometry();
        if (onBanner) {
            QVERIFY(toQRect(kBanner.rect).contains(at));
            return;
        }
        // Controls of fixed size are taken from the layout, since controlGeometry holds the window
        // to it. The other labels are asked for their real geometry below, because theirs may vary
        // with the font.
        QList<QRect> others{toQRect(kShadow.rect), toQRect(kBanner.rect),
                            toQRect(layout::kCommand1.rect), toQRect(layout::kPicture1.rect)};
        for (const layout::PickerBox& box : layout::kPickerBoxes) {
            others << toQRect(box.rect);
        }
        for (const layout::Label& label : allLabels()) {
            // The label under test is left out of its own obstacles; it would intersect itself and
            // fail each time.
            if (name != QLatin1String(label.name)) {
                others << child<QLabel>(label.name)->geometry();
            }
        }
        for (const QRect& other : others) {
            QVERIFY2(!at.intersects(other), qPrintable(name));
        }
    }

    // The texts show in the layout's face where the system has it, else in the sans-serif
    // face that stands in, as large and as bold as the layout says.
    void textsShowInTheLayoutFonts_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("face");
        QTest::addColumn<double>("points");
        QTest::addColumn<bool>("bold");
        const auto addRow = [](const char* name, const layout::Font& font) {
            QTest::newRow(name) << name << font.face << font.points << font.bold;
        };
        for (const layout::Label& label : allLabels()) {
            addRow(label.name, layout::fontOf(label.font));
        }
        addRow(layout::kCommand1.name, layout::fontOf(layout::kCommand1.font));
        for (const layout::PickerBox& box : layout::kPickerBoxes) {
            addRow(box.name, layout::fontOf(layout::FontRole::Dialog));
        }
    }
    void textsShowInTheLayoutFonts() {
        QFETCH(QString, name);
        QFETCH(QString, face);
        QFETCH(double, points);
        QFETCH(bool, bold);
        auto* w = window->findChild<QWidget*>(name);
        QVERIFY(w != nullptr);
        // A picker's text is its line edit's.
        auto* combo = qobject_cast<QComboBox*>(w);
        const QFontInfo used(combo != nullptr ? combo->lineEdit()->font() : w->font());
        const QString standIn = QFontInfo(QFont(QStringLiteral("sans-serif"))).family();
        QCOMPARE(used.family(), QFontDatabase::hasFamily(face) ? face : standIn);
        // A point is 1/72 inch; the face is drawn at the nearest whole pixel size.
        QCOMPARE(used.pixelSize(), qRound(points * w->logicalDpiY() / 72));
        QCOMPARE(used.bold(), bold);
    }

    void coloursAndDrawingOrder_data() {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QColor>("colour");
        const layout::Rect banner = kBanner.rect;
        const layout::Rect shadow = kShadow.rect;
        // Right and bottom here are one past the banner's last pixel, so the strip of shadow that
        // stays visible starts exactly at these values.
        const int bannerRight = banner.x + banner.width;
        const int bannerBottom = banner.y + banner.height;
        QTest::newRow("background") << QPoint(layout::kClientWidth - 3, layout::kClientHeight - 3)
                                    << toQColor(layout::kBackground);
        // This point lies within both shapes, just inside the shadow's left edge and just above
        // the banner's bottom. It has the banner's fill only if the shadow is drawn first; the
        // other way round it would have the shadow's.
        QTest::newRow("banner over the shadow")
            << QPoint(shadow.x + 2, bannerBottom - 3) << toQColor(kBanner.fill);
        // Halfway between the right edges of the two shapes, where only the shadow reaches. With
        // edges at 200 and 206, for instance, the sample is taken at 203.
        QTest::newRow("shadow right of the banner")
            << QPoint((bannerRight + shadow.x + shadow.width) / 2, middle(shadow).y())
            << toQColor(kShadow.fill);
        QTest::newRow("shadow below the banner")
            << QPoint(middle(shadow).x(), (bannerBottom + shadow.y + shadow.height) / 2)
            << toQColor(kShadow.fill);
        QTest::newRow("banner border")
            << QPoint(banner.x, middle(banner).y()) << toQColor(kBanner.border);
        const layout::Rect button = layout::kCommand1.rect;
        QTest::newRow("button face") << QPoint(button.x + 8, button.y + button.height - 8)
                                     << toQColor(layout::kCommand1.background);
        // The strip's own yellow, in its first column that shows.
        QTest::newRow("picture strip yellow")
            << QPoint(0, layout::kPicture1.rect.y + 4) << toQColor(layout::kBackground);
    }
    void coloursAndDrawingOrder() {
        QFETCH(QPoint, at);
        QFETCH(QColor, colour);
        const QImage image = window->grab().toImage();
        // The grabbed image is in device pixels and the sample points in logical ones. At a ratio
        // of 2 the point (3, 4) is found at (6, 8); unscaled, the test would read some other spot.
        QCOMPARE(image.pixelColor(at * image.devicePixelRatio()), colour);
    }

    void focusFollowsTheLayoutOrder() {
        QStringList want;
        for (const layout::Control control : layout::kFocusOrder) {
            want << layout::nameOf(control);
        }
        // The walk starts at the button, so the layout's order has to start there as well.
        // Repeating the first name at the end checks that the chain closes.
        want << want.first();  // and round again
        QStringList got;
        QWidget* w = button();
        for (int i = 0; i < want.size(); ++i) {
            got << w->objectName();
            // Qt's focus chain also holds widgets that Tab does not stop at, and unnamed inner
            // ones; both are passed over. The loop ends at the latest when it comes round to a
            // named control that takes Tab.
            do {
                w = w->nextInFocusChain();
            } while (!(w->focusPolicy() & Qt::TabFocus) || w->objectName().isEmpty());
        }
        QCOMPARE(got, want);
    }

    void windowIsAnnouncedAsAFrame() {
        // Accessibility is switched on for the whole process, since Qt otherwise leaves it off
        // until a client asks for it.
        QAccessible::setActive(true);
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(window.get());
        QVERIFY(a != nullptr);
        QCOMPARE(a->role(), QAccessible::Window);
        QCOMPARE(a->text(QAccessible::Name), word(teks::kJudul));
    }

    // A helper among the test slots: QtTest runs only slots that return nothing, so the returned
    // list keeps this one from being run as a test. It looks at the window's direct accessible
    // children and leaves out hidden notifications.
    QStringList shownNotifications() {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(window.get());
        QStringList shown;
        for (int i = 0; i < a->childCount(); ++i) {
            QAccessibleInterface* c = a->child(i);
            if (c->role() == QAccessible::Notification && !c->state().invisible) {
                shown << c->text(QAccessible::Name);
            }
        }
        return shown;
    }

    // Screen readers on Linux hear a new caption from a notification that shows with it for
    // a second, where the name change Qt sends carries no name they can speak (before 6.5).
    void captionChangeIsAnnouncedAsANotification() {
        QAccessible::setActive(true);
        const bool bridgeSaysNames =
            QVersionNumber::fromString(QLatin1String(qVersion())) >= QVersionNumber(6, 5);
        type("00", "30", "00");
        for (const QString& caption : {word(teks::kStop), word(teks::kMulai)}) {
            QTest::mouseClick(button(), Qt::LeftButton);
            QCOMPARE(shownNotifications(), bridgeSaysNames ? QStringList{} : QStringList{caption});
            LUMORA_TRY_COMPARE(shownNotifications(), QStringList{}, 3000);
        }
    }

    // Asked for while counting, the button's description is the time left, as the minimized
    // title shows it; idle, it has none.
    void buttonDescribesTheTimeLeftWhileCounting() {
        QAccessible::setActive(true);
        type("00", "30", "00");
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(button());
        QVERIFY(a != nullptr);
        QCOMPARE(a->role(), QAccessible::Button);
        QCOMPARE(a->text(QAccessible::Description), QString());
        QTest::mouseClick(button(), Qt::LeftButton);
        QCOMPARE(a->text(QAccessible::Name), word(teks::kStop));
        QCOMPARE(a->text(QAccessible::Description), word(lumora::judulSisa("00", "30", "00")));
        LUMORA_TRY_COMPARE(a->text(QAccessible::Description),
                           word(lumora::judulSisa("00", "29", "59")), 3000);
        a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(button()->text(), word(teks::kMulai));
        QCOMPARE(a->text(QAccessible::Description), QString());
    }

    void pickersAreNamedByTheirLabels_data() {
        QTest::addColumn<int>("picker");
        QTest::addColumn<QString>("name");
        QTest::newRow("hours") << 1 << word(teks::kLabelPemilih[0]);
        QTest::newRow("minutes") << 2 << word(teks::kLabelPemilih[1]);
        QTest::newRow("seconds") << 3 << word(teks::kLabelPemilih[2]);
    }
    void pickersAreNamedByTheirLabels() {
        QFETCH(int, picker);
        QFETCH(QString, name);
        QAccessible::setActive(true);
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(combo(picker));
        QVERIFY(a != nullptr);
        // Linux screen readers name a combo box by the label it is labelled by.
        const auto labels = a->relations(QAccessible::Label);
        // There must be exactly one labelling relation, as a second would leave the picker's name
        // ambiguous. The accessible name is checked as well, for readers that go by it instead of
        // the relation.
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.first().first->text(QAccessible::Name), name);
        QCOMPARE(combo(picker)->accessibleName(), name);
    }

    void firstActivationFillsTheListsAndKeepsTheText() {
        QCOMPARE(combo(1)->count(), 24);
        QCOMPARE(combo(2)->count(), 60);
        QCOMPARE(combo(3)->count(), 60);
        QCOMPARE(combo(1)->itemText(23), QStringLiteral("23"));
        QCOMPARE(combo(3)->itemText(7), QStringLiteral("07"));
        QVERIFY(combo(2)->isEditable());
        window->activateWindow();
        // A second activation must not fill the lists again; done twice, the hours would count 48.
        QCOMPARE(combo(1)->count(), 24);
        QCOMPARE(shown(), (QStringList{"00", "00", "00"}));
        // Each value stands at its own index, so item 30 is the text "30".
        combo(2)->setCurrentIndex(30);  // picked from the list
        QCOMPARE(combo(2)->currentText(), QStringLiteral("30"));
    }

    // The first item appended to an empty list would become the current one and show
    // its text; whatever the picker showed before the lists were filled stays.
    void fillingTheListsKeepsTheShownTexts() {
        // init has already activated its window and so filled its lists. This test needs one that
        // was never shown, and the old one goes first so that two windows never exist together.
        window.reset();
        window = std::make_unique<ShutdownWindow>([] { return true; }, lumora::TakeHold{});
        // The texts differ from "00", the first item, so a picker that jumped to its first item
        // during the filling would be noticed.
        type("07", "08", "09");
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QCOMPARE(combo(1)->count(), 24);
        QCOMPARE(shown(), (QStringList{"07", "08", "09"}));
    }

    void enterPressesOnlyTheButton_data() {
        QTest::addColumn<bool>("inPicker");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("caption");
        QTest::newRow("Return on the button")
            << false << int(Qt::Key_Return) << int(Qt::NoModifier) << "Stop";
        QTest::newRow("keypad Enter on the button")
            << false << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "Stop";
        QTest::newRow("Return in a picker")
            << true << int(Qt::Key_Return) << int(Qt::NoModifier) << "Mulai";
        QTest::newRow("keypad Enter in a picker")
            << true << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "Mulai";
    }
    void enterPressesOnlyTheButton() {
        QFETCH(bool, inPicker);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, caption);
        // Five seconds leave enough time for both presses, so the countdown does not run out
        // between them.
        type("00", "00", "05");
        // In an editable combo box the keys go to its line edit, so that is where the picker rows
        // have to send them.
        QWidget* target = inPicker ? static_cast<QWidget*>(combo(3)->lineEdit()) : button();
        target->setFocus();
        const auto press = [&] {
            QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        };
        press();
        QCOMPARE(button()->text(), caption);
        QCOMPARE(timer()->isActive(), caption == word(teks::kStop));
        if (!inPicker) {
            press();  // and again stops
            QCOMPARE(button()->text(), word(teks::kMulai));
            QVERIFY(!timer()->isActive());
        }
    }

    void pictureStripShowsItsFocus() {
        QWidget* picture = this->picture();
        const QImage unfocused = picture->grab().toImage();
        // Tab from the last picker, as the user reaches it.
        combo(3)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), picture);
        const QImage focused = picture->grab().toImage();
        QVERIFY(focused != unfocused);
        // A frame of black dots runs round the part that shows, past the window's left
        // edge: down both long sides and along both short ones.
        const int shown = -layout::kPicture1.rect.x;
        QSet<int> columns, rows;
        for (int y = 0; y < focused.height(); ++y) {
            for (int x = shown; x < focused.width(); ++x) {
                // Only pixels that the focus changes are gathered. A dot that falls on a pixel
                // already black leaves no difference, and the frame is dotted anyway, so the check
                // below asks for more than half the rows and not all of them.
                if (focused.pixelColor(x, y) != unfocused.pixelColor(x, y)) {
                    QCOMPARE(focused.pixelColor(x, y), QColor(Qt::black));
                    columns << x;
                    rows << y;
                }
            }
        }
        QVERIFY(rows.size() > focused.height() / 2);
        // Rows and columns are filled together, and the check above has shown the rows not to be
        // empty, so the iterators found here can be dereferenced.
        const auto [left, right] = std::minmax_element(columns.begin(), columns.end());
        const auto [top, bottom] = std::minmax_element(rows.begin(), rows.end());
        // Two pixels of play are allowed on each side: with a width of 20 the last column is 19,
        // and the frame must reach at least 17.
        QVERIFY(*left <= shown + 2 && *right >= focused.width() - 3);
        QVERIFY(*top <= 2 && *bottom >= focused.height() - 3);
    }

    // At whole-number display scales each picture pixel becomes a square of one colour;
    // at fractional ones smoothing is kinder than uneven squares.
    void pictureStripScaled_data() {
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<bool>("sharp");
        QTest::newRow("2x") << qreal(2) << true;
        QTest::newRow("3x") << qreal(3) << true;
        QTest::newRow("1.5x") << qreal(1.5) << false;
    }
    void pictureStripScaled() {
        QFETCH(qreal, scale);
        QFETCH(bool, sharp);
        QWidget* picture = this->picture();
        const QImage plain = picture->grab().toImage();
        QImage scaled(picture->size() * scale, QImage::Format_RGB32);
        // With the ratio set before rendering, the strip is drawn at its logical size and fills
        // the larger image.
        scaled.setDevicePixelRatio(scale);
        picture->render(&scaled);
        const QSet<QRgb> colours{QColor(Qt::black).rgb(), toQColor(layout::kBackground).rgb()};
        bool onlyItsOwnColours = true;
        for (int y = 0; y < scaled.height(); ++y) {
            for (int x = 0; x < scaled.width(); ++x) {
                onlyItsOwnColours = onlyItsOwnColours && colours.contains(scaled.pixel(x, y));
                if (sharp) {
                    const int factor = int(scale);
                    // Integer division leads each block back to its source pixel: at a scale of 3,
                    // columns 6, 7 and 8 all compare with column 2 of the plain picture.
                    QCOMPARE(scaled.pixel(x, y), plain.pixel(x / factor, y / factor));
                }
            }
        }
        // Cuts both ways: the whole-number scales may show nothing but the two colours, while 1.5
        // must show at least one blended colour, which proves that smoothing took place.
        QCOMPARE(onlyItsOwnColours, sharp);
    }

    // The larger sizes are the desktop's icon files to the pixel.
    void iconOffersTheDesktopSizes_data() {
        QTest::addColumn<int>("size");
        for (const int size : {16, 32, 64, 128}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 px").arg(size))) << size;
        }
    }
    void iconOffersTheDesktopSizes() {
        QFETCH(int, size);
        const QIcon icon = window->windowIcon();
        QVERIFY(icon.availableSizes().contains(QSize(size, size)));
        // The icons lie in one folder per size, named after the application's id, and both parts
        // come from the environment. If either is wrong the image stays null and the failure
        // prints the path that was tried.
        const QString file =
            qEnvironmentVariable("LUMORA_ICONS") +
            QStringLiteral("/%1/%2.png").arg(size).arg(qEnvironmentVariable("LUMORA_APP_ID"));
        const QImage installed(file);
        QVERIFY2(!installed.isNull(), qPrintable(file));
        // Both images are brought to one format first, because a pixmap's image may be stored
        // differently from the file's and the comparison should see only pixels.
        QCOMPARE(icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32),
                 installed.convertToFormat(QImage::Format_ARGB32));
    }

    // Opened, a picker's list shows the values, and closed again it leaves the shown texts
    // as they were. How it looks is looksTheSameOnEveryDesktop's.
    void openedListShowsTheValues() {
        combo(1)->showPopup();
        QAbstractItemView* list = combo(1)->view();
        QVERIFY(list->isVisible());
        QCOMPARE(list->model()->rowCount(), 24);
        combo(1)->hidePopup();
        QCOMPARE(shown(), (QStringList{"00", "00", "00"}));
    }

    // The window, its pickers' lists and its countdown look the same to the pixel
    // whatever colours and widget style the desktop chooses.
    void looksTheSameOnEveryDesktop_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("style");
        QTest::newRow("dark colours") << true << "";
        QTest::newRow("another style") << false << "Windows";
        QTest::newRow("dark colours and another style") << true << "Windows";
    }
    void looksTheSameOnEveryDesktop() {
        QFETCH(bool, dark);
        QFETCH(QString, style);
        const QList<QImage> expected = looks();
        const QPalette desktopPalette = QApplication::palette();
        const QString desktopStyle = QApplication::style()->name();
        if (dark) {
            QApplication::setPalette(darkPalette());
        }
        if (!style.isEmpty()) {
            QApplication::setStyle(style);
        }
        init();
        const QList<QImage> got = looks();
        QApplication::setPalette(desktopPalette);
        QApplication::setStyle(desktopStyle);
        sameLooks(got, expected);
    }

    // In high contrast the window takes the desktop's palette where it is a high-contrast
    // one (every text at 7:1), else black and white on the desktop's light or dark side;
    // none of its own colours shows. Back out of it, it looks as it did, to the pixel.
    void highContrastTakesTheDesktopsPalette_data() {
        QTest::addColumn<QPalette>("desktop");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("text");
        QTest::newRow("light, not high contrast")
            << QApplication::palette() << QColor(Qt::white) << QColor(Qt::black);
        QTest::newRow("dark, not high contrast")
            << darkPalette() << QColor(Qt::black) << QColor(Qt::white);
        QTest::newRow("a high-contrast theme")
            << highContrastTheme() << kThemeBackground << QColor(Qt::white);
    }
    void highContrastTakesTheDesktopsPalette() {
        QFETCH(QPalette, desktop);
        QFETCH(QColor, background);
        QFETCH(QColor, text);
        const QList<QImage> own = looks();
        const QPalette desktopPalette = QApplication::palette();
        QApplication::setPalette(desktop);
        window->setHighContrast(true);
        const QImage shown = window->grab().toImage();
        QApplication::setPalette(desktopPalette);
        const QColor yellow = toQColor(layout::kBackground);
        const QColor pink = toQColor(layout::kCommand1.background);
        QCOMPARE(shown.pixelColor(layout::kClientWidth - 3, layout::kClientHeight - 3), background);
        QCOMPARE(shown.pixelColor(middle(kBanner.rect) + QPoint(0, 18)), background);
        QCOMPARE(button()->palette().color(QPalette::ButtonText), text);
        QCOMPARE(button()->palette().color(QPalette::Disabled, QPalette::Text), text);
        int own_colours = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                const QColor c = shown.pixelColor(x, y);
                own_colours += c == yellow || c == pink ? 1 : 0;
            }
        }
        QCOMPARE(own_colours, 0);
        window->setHighContrast(false);
        sameLooks(looks(), own);
    }

    void countdownThroughTheControls() {
        type("00", "01", "01");
        QTest::mouseClick(button(), Qt::LeftButton);
        QCOMPARE(button()->text(), word(teks::kStop));
        QVERIFY(!combo(1)->isEnabled() && !combo(2)->isEnabled() && !combo(3)->isEnabled());
        tick();
        QCOMPARE(shown(), (QStringList{"00", "01", "00"}));
        QCOMPARE(window->windowTitle(), word(teks::kJudul));
        tick();
        // The second tick borrows from the minutes: 00:01:00 becomes 00:00:59.
        QCOMPARE(shown(), (QStringList{"00", "00", "59"}));
        QTest::mouseClick(button(), Qt::LeftButton);
        QCOMPARE(button()->text(), word(teks::kMulai));
        QVERIFY(combo(1)->isEnabled() && combo(2)->isEnabled() && combo(3)->isEnabled());
        QVERIFY(!timer()->isActive());
        QCOMPARE(powerOffs, 0);
    }

    // The countdown goes by the clock: the n-th second shown less comes n seconds after the
    // start.
    void countsDownASecondATick() {
        type("00", "30", "00");
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(button(), Qt::LeftButton);
        // Never sooner than a second a tick (the timer is precise, it never fires early);
        // the bound on lateness is loose, for a busy machine, yet a tick of two seconds
        // would be three seconds late by the third.
        const QStringList seconds{"59", "58", "57"};
        for (int i = 0; i < seconds.size(); ++i) {
            const qint64 due = (i + 1) * 1000;
            LUMORA_TRY_COMPARE(combo(3)->currentText(), seconds[i],
                               int(due + 2000 - clock.elapsed()));
            QVERIFY2(clock.elapsed() >= due, qPrintable(QString::number(clock.elapsed())));
        }
        QTest::mouseClick(button(), Qt::LeftButton);
    }

    void acceptedPowerOffAtZero() {
        type("00", "00", "01");
        QTest::mouseClick(button(), Qt::LeftButton);
        tick();
        QCOMPARE(powerOffs, 1);
        // Once the power-off is accepted the counting is over, yet the caption stays as it was and
        // no message appears.
        QVERIFY(!timer()->isActive());
        QCOMPARE(button()->text(), word(teks::kStop));
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

    void refusedPowerOffShowsOneErrorMessage() {
        accept = false;
        type("00", "00", "01");
        QTest::mouseClick(button(), Qt::LeftButton);
        int boxes = 0;
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        QWidget* owner = nullptr;
        // Arranged before the tick, because tick() does not return while the message is open. The
        // zero timer fires inside the message's own event loop, reads what is needed while the box
        // exists, and closes it with Return.
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box != nullptr);
            ++boxes;
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            buttons = box->standardButtons();
            owner = box->parentWidget();
            // The message follows the desktop: its own font and style, not the window's.
            QCOMPARE(box->font(), QApplication::font());
            QCOMPARE(box->style(), QApplication::style());
            QTest::keyClick(box, Qt::Key_Return);
        });
        tick();
        // Also proves that the callback above ran at all, without which the values it copied out
        // would be meaningless.
        QCOMPARE(boxes, 1);
        QCOMPARE(powerOffs, 1);
        QCOMPARE(title, word(teks::kGagalJudul));
        QCOMPARE(text, word(teks::kGagalPesan));
        QCOMPARE(icon, QMessageBox::Critical);
        QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(owner, window.get());
        QCOMPARE(shown(), (QStringList{"00", "00", "00"}));
        // A refusal does not reset the window by itself: the caption remains, and it takes a click
        // on the button to enable the pickers again.
        QCOMPARE(button()->text(), word(teks::kStop));
        QTest::mouseClick(button(), Qt::LeftButton);
        QCOMPARE(button()->text(), word(teks::kMulai));
        QVERIFY(combo(1)->isEnabled());
    }

    void textThatIsNoNumberIsPointedOut() {
        type("00", "1O", "00");
        QTest::mouseClick(button(), Qt::LeftButton);
        QCOMPARE(button()->text(), word(teks::kMulai));
        QVERIFY(!timer()->isActive());
        QVERIFY(combo(2)->hasFocus());
        // The faulty text is selected as a whole, so that typing replaces it.
        QCOMPARE(combo(2)->lineEdit()->selectedText(), QStringLiteral("1O"));
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

    void typedTimeIsNotAddedToTheList() {
        // Selecting first makes the typed keys replace the "00" instead of being added to it.
        combo(2)->lineEdit()->selectAll();
        QTest::keyClicks(combo(2)->lineEdit(), "17");
        QTest::keyClick(combo(2)->lineEdit(), Qt::Key_Return);
        QCOMPARE(combo(2)->count(), 60);
        QCOMPARE(combo(2)->currentText(), QStringLiteral("17"));
        // A typed "1" stays one minute: nothing completes it to an item of the list.
        combo(2)->lineEdit()->selectAll();
        QTest::keyClicks(combo(2)->lineEdit(), "1");
        // Moving the focus away ends the editing, so the text is read after anything that leaving
        // the field sets off.
        combo(3)->setFocus();
        QCOMPARE(combo(2)->currentText(), QStringLiteral("1"));
    }
};

// Creates the QApplication the widgets need and runs the test slots in the order they are
// declared. The moc output is included below because the Q_OBJECT class is defined in a source
// file, not in a header.
QTEST_MAIN(WindowTest)
#include "window_test.moc"
