// The helper widgets the main window is built of, each drawn or behaving as the layout
// asks whatever the desktop's widget style: the coloured button, the picture strip and
// the window's icon, and the pickers with their style.
#pragma once

#include <QColor>
#include <QComboBox>
#include <QIconEngine>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProxyStyle>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <utility>

#include "LayoutToQt.h"

class QAccessibleInterface;
class QCompleter;

namespace lumora {

// Gives a widget and everything in it the style: a widget's style, unlike its palette,
// does not pass on to its children. A widget in it that was given a style of its own
// keeps that one.
void useStyle(QWidget* root, QStyle* style);

// A push button painted in its own colour with a raised edge, the same under every
// widget style. Cheaper than a style sheet, which would pull in the style sheet engine
// for one colour.
class FlatColourButton : public QPushButton {
  public:
    FlatColourButton(QColor face, QWidget* parent) : QPushButton(parent), face_(face) {}

    // What screen readers read as the button's description when they ask for it (the time
    // left, while counting), worked out only then: a description set on each tick would
    // send them an event each second, and Orca 48 reads each one aloud.
    void setDescription(std::function<QString()> description) {
        description_ = std::move(description);
    }
    QString description() const { return description_ ? description_() : QString(); }
    // Called when the description reads differently (each tick, each new caption): makes
    // screen readers read it afresh the next time they ask, without a word now. Orca 48
    // keeps what it read of an object until it is told something of it; told again that
    // the button it has as the focus has the focus, it forgets what it read of it, and
    // says nothing, since the focus has not moved.
    void descriptionChanged();

    // In high contrast the button takes its palette's button colours and a flat frame in
    // its text colour, which shows on any background; else its own face and raised edge.
    void setHighContrast(bool high) {
        highContrast_ = high;
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override;
    // Enter presses the focused button, as Space does; a button outside a dialog would
    // otherwise ignore it. Keypad Enter is left to a screen reader while one listens: it is
    // Orca's "where am I", and Qt hands the key on to the program when Orca answers late.
    void keyPressEvent(QKeyEvent* e) override;

  private:
    QColor face_;
    std::function<QString()> description_;
    bool highContrast_ = false;
};

// How screen readers get the button: Qt's own push button, with the description asked of
// the button.
QAccessibleInterface* buttonAccessible(FlatColourButton* button);

// The window's icon, drawn from the compiled-in pictures when the desktop asks: the
// larger sizes are the 32 px image with each pixel made a square, as the desktop's icon
// files are, and live only while they are handed over.
class PictureIconEngine : public QIconEngine {
  public:
    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override;
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override;
    QIconEngine* clone() const override { return new PictureIconEngine; }
};

// The strip scaled to the screen: pixel for pixel at whole-number scales, where
// smoothing would only blur its one-pixel strokes; smoothed at fractional ones.
class PictureBox : public QLabel {
  public:
    explicit PictureBox(QWidget* parent);
    // In high contrast the strip's words are drawn in the palette's text colour on its
    // window colour; else in the picture's own.
    void setHighContrast(bool high);

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    QPixmap picture_;
};

// A picker's field. While it is disabled (the picker shows a countdown), it paints every
// one of its pixels: what the window and the box show under it comes from a picture of them,
// and its text goes on top as a field draws it. A new time then repaints the field alone,
// not the box and the window under it as well. Not at fractional scales, where a picture of
// part of the window need not fall on the same pixels.
class PickerField : public QLineEdit {
  public:
    explicit PickerField(QWidget* parent) : QLineEdit(parent) {}
    // Takes the picture where one is needed and missing or old, or lets it go where none is
    // needed: before the window paints, as no picture can be taken while it does.
    void takePicture();
    // What is under the field may look different now: the picture is taken again before
    // the window next paints.
    void underChanged();

  protected:
    void changeEvent(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

  private:
    bool paintsAll() const { return testAttribute(Qt::WA_OpaquePaintEvent); }
    QPixmap under_;  // while the field paints all its pixels, and only then
    bool old_ = false;
    bool picturing_ = false;  // while the picture is taken, the field shows nothing in it
};

// A picker whose list and its frame are made only when the list is first opened:
// most runs never open one. It completes nothing: inline completion would turn a typed
// "1" into the list's "10" when the focus moves on.
class PickerCombo : public QComboBox {
  public:
    // `lent`: any completer, to stand in while the box is made; it is handed back unused
    // and may be lent to the next picker.
    PickerCombo(QWidget* parent, QStyle* style, QCompleter* lent);
    void showPopup() override;
    void hidePopup() override;

  protected:
    // A combo box builds its list to hand a new style on to it; until the list is
    // opened, only the field is placed anew.
    void changeEvent(QEvent* e) override;
    // A text too long for the field shows from its first character once the user has
    // moved on, not from where the cursor had scrolled it.
    void focusOutEvent(QFocusEvent* e) override;
    // Whatever repaints the box changes what is under its field.
    void paintEvent(QPaintEvent* e) override;
    // The list is made here, when it is first opened or a screen reader asks for it.
    void childEvent(QChildEvent* e) override;

  private:
    // The list has a current item only while it is open. Qt tells screen readers that the
    // current item of a list has the focus, open or not; Orca 48 names the first such item
    // it finds in a window it comes to, before the focused button. Qt gives the list the
    // box's current item as it makes it, as the box takes a typed or picked text, and as
    // the list opens (where the user sees it): from then on, once those have run, the
    // closed list has none.
    void closedListHasNoCurrentItem();
    void soonClosedListHasNoCurrentItem();

    bool listBuilt_ = false;
    PickerField* field_ = nullptr;
};

// Says a new caption of the button to screen readers on Linux, where Qt's bridge before
// 6.5 gives them no new name with a name change (it sends the button itself as the new
// name, which Orca 43 cannot speak, and so it drops every later change too). A
// notification that appears is spoken by its name: this one shows for a second on each
// change, the size of one pixel, drawn as nothing and deaf to the mouse.
class Announcement : public QWidget {
  public:
    explicit Announcement(QWidget* parent);
    void announce(const QString& text);

  private:
    QTimer hideTimer_;
};

// The layout's style for the pickers, with the field wide enough for any three digits in
// the picker's font: the drop-down button gives up what the field lacks. Three digits
// ("100" minutes) are a time people type, and a field that scrolled them out of sight
// would show "00". The picker's own place and size stay the layout's.
class PickerStyle : public QProxyStyle {
  public:
    PickerStyle() : QProxyStyle(QStringLiteral("fusion")) {}
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget) const override;

  private:
    mutable int fieldWidth_ = 0;  // what three digits need; 0 until first asked
};

}  // namespace lumora
