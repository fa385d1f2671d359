// The main window on Qt Widgets: lays out the controls and hands its events to the
// countdown's Shutdown, for which it provides the window operations.
#pragma once

#include <QTimer>
#include <QWidget>
#include <array>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "Shutdown.h"
#include "WindowOps.h"
#include "layout.h"

class QComboBox;
class QLabel;
class QSocketNotifier;
class QStyle;

namespace lumora {

namespace StayAwake {
class AwakeAlarm;
class AwakeClock;
class Hold;
}  // namespace StayAwake

// Takes the hold that keeps the machine from its idle sleep, for the given X window (0 for
// none), until it is destroyed. Empty: the countdown takes none.
using TakeHold = std::function<std::unique_ptr<StayAwake::Hold>(unsigned long window)>;

class Announcement;
class FlatColourButton;

class ShutdownWindow : public QWidget, public WindowOps {
    Q_OBJECT

  public:
    ShutdownWindow(PowerOffRequest powerOff, TakeHold takeHold, QWidget* parent = nullptr);
    ~ShutdownWindow() override;

    // Places the window in the middle of the screen it is about to appear on.
    void centreOnScreen();
    // Draws the window in the desktop's high-contrast colours instead of its own, or back;
    // places, sizes and fonts stay.
    void setHighContrast(bool high);

    // WindowOps, on the widgets above. A picker's text is set only when it changes, so that
    // a screen reader hears each new time once.
    std::string pickerText(Picker picker) const override;
    void setPickerText(Picker picker, const std::string& text) override;
    void appendPickerItem(Picker picker, const std::string& text) override;
    void setPickerEnabled(Picker picker, bool enabled) override;
    void selectPickerText(Picker picker) override;
    // The button's text; where Qt sends screen readers no name change, an announcement.
    std::string caption() const override;
    void setCaption(const std::string& caption) override;
    // Timer1, a precise single shot.
    void armTimer(std::chrono::milliseconds delay) override;
    void stopTimer() override;
    void setTitle(const std::string& title) override;
    bool isMinimized() const override;
    void showError(const std::string& text, const std::string& title) override;  // QMessageBox
    void beep() override;
    // Takes or drops the hold, and while it is held watches its descriptor for a sleep.
    void setStayAwake(bool awake) override;

  protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

  private:
    // The steps of building the window, in the order the constructor takes them.
    void setUpFrame();
    void createPicture();
    void createPickers(const std::array<QLabel*, 3>& labels, QStyle* style);
    void createButton();
    void setFocusOrder();
    void createTimer();
    // Whether the machine slept while the hold was taken; a countdown then stops.
    bool stoppedBySleep();
    // The palette and colours of the look chosen, on every control.
    void showLook();

    QComboBox* combo(Picker picker) const { return combos_[static_cast<std::size_t>(picker)]; }
    QWidget* widget(layout::Control control) const;

    Shutdown shutdown_;
    std::array<QComboBox*, 3> combos_{};
    FlatColourButton* command1_ = nullptr;
    QWidget* picture1_ = nullptr;
    Announcement* announcement_ = nullptr;  // made when first needed
    QTimer* timer1_ = nullptr;
    std::unique_ptr<StayAwake::AwakeClock> clock_;  // what the countdown is given as now
    // Rung when Timer1 is due, so that a program let go after that time ticks at once.
    std::unique_ptr<StayAwake::AwakeAlarm> alarm_;
    QSocketNotifier* alarmNotifier_ = nullptr;
    TakeHold takeHold_;
    std::unique_ptr<StayAwake::Hold> hold_;  // while counting
    QSocketNotifier* wakeNotifier_ = nullptr;
    bool highContrast_ = false;
};

}  // namespace lumora
