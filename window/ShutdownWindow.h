// The main window on Qt Widgets: lays out the controls and hands its events to the
// countdown's Shutdown, for which it provides the window operations.
#pragma once

#include <QTimer>
#include <QWidget>
#include <array>
#include <cstddef>

#include "Shutdown.h"
#include "WindowOpsOverrides.h"
#include "layout.h"

class QComboBox;
class QLabel;
class QPushButton;
class QStyle;

namespace lumora {

class Announcement;

class ShutdownWindow : public QWidget, public WindowOps {
    Q_OBJECT

  public:
    explicit ShutdownWindow(PowerOffRequest powerOff, QWidget* parent = nullptr);

    // Places the window in the middle of the screen it is about to appear on.
    void centreOnScreen();

    LUMORA_WINDOW_OPS_OVERRIDES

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

    QComboBox* combo(Picker picker) const { return combos_[static_cast<std::size_t>(picker)]; }
    QWidget* widget(layout::Control control) const;

    Shutdown shutdown_;
    std::array<QComboBox*, 3> combos_{};
    QPushButton* command1_ = nullptr;
    QWidget* picture1_ = nullptr;
    Announcement* announcement_ = nullptr;  // made when first needed
    QTimer* timer1_ = nullptr;
};

}  // namespace lumora
