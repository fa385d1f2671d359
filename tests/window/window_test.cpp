// The real Qt window, offscreen: its layout, colours, focus, lists, and the countdown
// driven through its own controls with a fake power-off.
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTimerEvent>
#include <QtTest>

#include "ShutdownWindow.h"

using lumora::ShutdownWindow;

class WindowTest : public QObject {
    Q_OBJECT

  private:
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
    QComboBox* combo(int n) {
        return child<QComboBox>(qPrintable(QStringLiteral("Combo%1").arg(n)));
    }
    QPushButton* button() { return child<QPushButton>("Command1"); }
    QTimer* timer() { return child<QTimer>("Timer1"); }
    void tick() {
        QVERIFY(timer()->isActive());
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

  private slots:
    void init() {
        powerOffs = 0;
        accept = true;
        window = std::make_unique<ShutdownWindow>([this] {
            ++powerOffs;
            return accept;
        });
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }
    void cleanup() { window.reset(); }

    void opensAsLaidOut() {
        QCOMPARE(window->windowTitle(), QStringLiteral("Lumora"));
        QCOMPARE(window->size(), QSize(240, 176));
        QCOMPARE(window->minimumSize(), window->maximumSize());
        QVERIFY(window->windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(!(window->windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(shown(), (QStringList{"00", "00", "00"}));
        QCOMPARE(button()->text(), QStringLiteral("Mulai"));
        QCOMPARE(QApplication::focusWidget(), button());
        QCOMPARE(timer()->interval(), 1000);
        QCOMPARE(timer()->timerType(), Qt::PreciseTimer);
        QVERIFY(!timer()->isActive());
        const QList<QSize> icons = window->windowIcon().availableSizes();
        QVERIFY(icons.contains(QSize(32, 32)));
        QVERIFY(icons.contains(QSize(16, 16)));
    }

    void controlGeometry_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<bool>("sizesToText");
        QTest::newRow("Combo1") << "Combo1" << QRect(62, 88, 41, 21) << false;
        QTest::newRow("Combo2") << "Combo2" << QRect(102, 88, 41, 21) << false;
        QTest::newRow("Combo3") << "Combo3" << QRect(142, 88, 41, 21) << false;
        QTest::newRow("Command1") << "Command1" << QRect(43, 120, 153, 49) << false;
        QTest::newRow("Picture1") << "Picture1" << QRect(-2, 71, 21, 105) << false;
        QTest::newRow("Label2") << "Label2" << QRect(104, 72, 33, 17) << false;
        QTest::newRow("Label3") << "Label3" << QRect(143, 72, 33, 17) << false;
        QTest::newRow("Label4") << "Label4" << QRect(48, 8, 0, 0) << true;
        QTest::newRow("Label5") << "Label5" << QRect(64, 32, 0, 0) << true;
        QTest::newRow("Label1") << "Label1" << QRect(62, 72, 0, 0) << true;
    }
    void controlGeometry() {
        QFETCH(QString, name);
        QFETCH(QRect, rect);
        QFETCH(bool, sizesToText);
        auto* w = window->findChild<QWidget*>(name);
        QVERIFY(w != nullptr);
        if (sizesToText) {
            QCOMPARE(w->pos(), rect.topLeft());
            auto* label = qobject_cast<QLabel*>(w);
            QCOMPARE(w->size(), label->sizeHint());
        } else {
            QCOMPARE(w->geometry(), rect);
        }
    }

    void fontsAskForTheLayoutFaces() {
        const QFont title = child<QLabel>("Label4")->font();
        QCOMPARE(title.family(), QStringLiteral("MS Sans Serif"));
        QCOMPARE(title.pointSizeF(), 13.5);
        QVERIFY(title.bold());
        const QFont caption = button()->font();
        QCOMPARE(caption.pointSizeF(), 18.0);
        QVERIFY(caption.bold());
        QVERIFY(!child<QLabel>("Label1")->font().bold());
    }

    void coloursAndDrawingOrder_data() {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("background") << QPoint(3, 170) << QColor(255, 255, 0);
        QTest::newRow("banner over the shadow") << QPoint(20, 40) << QColor(255, 255, 255);
        QTest::newRow("shadow right of the banner") << QPoint(229, 40) << QColor(128, 128, 128);
        QTest::newRow("shadow below the banner") << QPoint(120, 60) << QColor(128, 128, 128);
        QTest::newRow("banner border") << QPoint(9, 30) << QColor(0, 0, 0);
        QTest::newRow("button face") << QPoint(60, 160) << QColor(255, 128, 128);
        QTest::newRow("picture strip yellow") << QPoint(1, 75) << QColor(255, 255, 0);
    }
    void coloursAndDrawingOrder() {
        QFETCH(QPoint, at);
        QFETCH(QColor, colour);
        const QImage image = window->grab().toImage();
        QCOMPARE(image.pixelColor(at * image.devicePixelRatio()), colour);
    }

    void focusFollowsTheLayoutOrder() {
        const QStringList want{"Command1", "Combo1", "Combo2", "Combo3", "Picture1", "Command1"};
        QStringList got;
        QWidget* w = button();
        for (int i = 0; i < want.size(); ++i) {
            got << w->objectName();
            do {
                w = w->nextInFocusChain();
            } while (!(w->focusPolicy() & Qt::TabFocus) || w->objectName().isEmpty());
        }
        QCOMPARE(got, want);
    }

    void pickersAreNamedByTheirLabels_data() {
        QTest::addColumn<int>("picker");
        QTest::addColumn<QString>("name");
        QTest::newRow("hours") << 1 << "Jam";
        QTest::newRow("minutes") << 2 << "Menit";
        QTest::newRow("seconds") << 3 << "Detik";
    }
    void pickersAreNamedByTheirLabels() {
        QFETCH(int, picker);
        QFETCH(QString, name);
        QAccessible::setActive(true);
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(combo(picker));
        QVERIFY(a != nullptr);
        // Linux screen readers name a combo box by the label it is labelled by.
        const auto labels = a->relations(QAccessible::Label);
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
        QCOMPARE(combo(1)->count(), 24);
        QCOMPARE(shown(), (QStringList{"00", "00", "00"}));
        combo(2)->setCurrentIndex(30);  // picked from the list
        QCOMPARE(combo(2)->currentText(), QStringLiteral("30"));
    }

    void countdownThroughTheControls() {
        type("00", "01", "01");
        QTest::mouseClick(button(), Qt::LeftButton);
        QCOMPARE(button()->text(), QStringLiteral("Stop"));
        QVERIFY(!combo(1)->isEnabled() && !combo(2)->isEnabled() && !combo(3)->isEnabled());
        tick();
        QCOMPARE(shown(), (QStringList{"00", "01", "00"}));
        QCOMPARE(window->windowTitle(), QStringLiteral("Lumora"));
        tick();
        QCOMPARE(shown(), (QStringList{"00", "00", "59"}));
        QTest::mouseClick(button(), Qt::LeftButton);
        QCOMPARE(button()->text(), QStringLiteral("Mulai"));
        QVERIFY(combo(1)->isEnabled() && combo(2)->isEnabled() && combo(3)->isEnabled());
        QVERIFY(!timer()->isActive());
        QCOMPARE(powerOffs, 0);
    }

    void acceptedPowerOffAtZero() {
        type("00", "00", "01");
        QTest::mouseClick(button(), Qt::LeftButton);
        tick();
        QCOMPARE(powerOffs, 1);
        QVERIFY(!timer()->isActive());
        QCOMPARE(button()->text(), QStringLiteral("Stop"));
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
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box != nullptr);
            ++boxes;
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            buttons = box->standardButtons();
            owner = box->parentWidget();
            QTest::keyClick(box, Qt::Key_Return);
        });
        tick();
        QCOMPARE(boxes, 1);
        QCOMPARE(powerOffs, 1);
        QCOMPARE(title, QStringLiteral("Error"));
        QCOMPARE(text, QStringLiteral("Shutdown tidak dapat dilanjutkan karena ada program "
                                      "bermasalah tidak dapat ditutup"));
        QCOMPARE(icon, QMessageBox::Critical);
        QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(owner, window.get());
        QCOMPARE(shown(), (QStringList{"00", "00", "00"}));
        QCOMPARE(button()->text(), QStringLiteral("Stop"));
        QTest::mouseClick(button(), Qt::LeftButton);
        QCOMPARE(button()->text(), QStringLiteral("Mulai"));
        QVERIFY(combo(1)->isEnabled());
    }

    void textThatIsNoNumberIsPointedOut() {
        type("00", "1O", "00");
        QTest::mouseClick(button(), Qt::LeftButton);
        QCOMPARE(button()->text(), QStringLiteral("Mulai"));
        QVERIFY(!timer()->isActive());
        QVERIFY(combo(2)->hasFocus());
        QCOMPARE(combo(2)->lineEdit()->selectedText(), QStringLiteral("1O"));
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

    void typedTimeIsNotAddedToTheList() {
        combo(2)->lineEdit()->selectAll();
        QTest::keyClicks(combo(2)->lineEdit(), "17");
        QTest::keyClick(combo(2)->lineEdit(), Qt::Key_Return);
        QCOMPARE(combo(2)->count(), 60);
        QCOMPARE(combo(2)->currentText(), QStringLiteral("17"));
        // A typed "1" stays one minute: nothing completes it to an item of the list.
        combo(2)->lineEdit()->selectAll();
        QTest::keyClicks(combo(2)->lineEdit(), "1");
        combo(3)->setFocus();
        QCOMPARE(combo(2)->currentText(), QStringLiteral("1"));
    }
};

QTEST_MAIN(WindowTest)
#include "window_test.moc"
