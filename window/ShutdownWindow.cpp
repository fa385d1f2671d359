// The main window on Qt Widgets, laid out from the shared layout description.
#include "ShutdownWindow.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QIcon>
#include <QIconEngine>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPaintEngine>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QStringListModel>
#include <QStyle>
#include <QStyleFactory>
#include <algorithm>
#include <cmath>
#include <utility>

#include "layout.h"
#include "pictures.h"

namespace lumora {

namespace {

QColor toQColor(layout::Rgb c) {
    return QColor(c.r, c.g, c.b);
}

QRect toQRect(layout::Rect r) {
    return QRect(r.x, r.y, r.width, r.height);
}

QFont toQFont(const layout::Font& f) {
    QFont font(QString::fromLatin1(f.face));
    // Where the face is missing, fontconfig's nearest sans-serif stands in at the same size.
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(f.points);
    font.setBold(f.bold);
    return font;
}

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// A push button painted in its own colour with a raised edge, the same under every
// widget style. Cheaper than a style sheet, which would pull in the style sheet engine
// for one colour.
class FlatColourButton : public QPushButton {
  public:
    FlatColourButton(QColor face, QWidget* parent) : QPushButton(parent), face_(face) {}

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRect r = rect();
        p.fillRect(r, face_);
        const bool down = isDown();
        const QColor light = face_.lighter(130);
        const QColor dark = face_.darker(200);
        // Two-pixel bevel: light above and to the left when raised, dark when pressed.
        for (int i = 0; i < 2; ++i) {
            const QRect e = r.adjusted(i, i, -1 - i, -1 - i);
            p.setPen(down ? dark : (i == 0 ? QColor(Qt::white) : light));
            p.drawLine(e.topLeft(), e.topRight());
            p.drawLine(e.topLeft(), e.bottomLeft());
            p.setPen(down ? light : (i == 0 ? QColor(Qt::black) : dark));
            p.drawLine(e.bottomLeft(), e.bottomRight());
            p.drawLine(e.topRight(), e.bottomRight());
        }
        p.setPen(Qt::black);
        p.setFont(font());
        p.drawText(r.translated(down ? 1 : 0, down ? 1 : 0), Qt::AlignCenter, text());
        if (hasFocus()) {
            p.setPen(QPen(Qt::black, 1, Qt::DotLine));
            p.drawRect(r.adjusted(5, 5, -6, -6));
        }
    }

    // Enter presses the focused button, as Space does; a button outside a dialog would
    // otherwise ignore it.
    void keyPressEvent(QKeyEvent* e) override {
        const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        if (enter && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            click();
            return;
        }
        QPushButton::keyPressEvent(e);
    }

  private:
    QColor face_;
};

// The colours every control of the window is drawn in, whatever the desktop's colour
// scheme says: the look is fixed, and a dark scheme would put light text on the yellow.
// These are the light colours the window was drawn in on a desktop without a scheme;
// active and inactive windows look alike.
struct RoleColours {
    QPalette::ColorRole role;
    QRgb enabled;
    QRgb disabled;
};
constexpr RoleColours kRoleColours[] = {
    {QPalette::WindowText, 0xff000000, 0xffbebebe},
    {QPalette::Button, 0xffefefef, 0xffefefef},
    {QPalette::Light, 0xffffffff, 0xffffffff},
    {QPalette::Midlight, 0xffcacaca, 0xffcacaca},
    {QPalette::Dark, 0xff9f9f9f, 0xffbebebe},
    {QPalette::Mid, 0xffb8b8b8, 0xffb8b8b8},
    // The countdown is read off the disabled pickers, so their text stays dark.
    {QPalette::Text, 0xff000000, 0xff404040},
    {QPalette::BrightText, 0xffffffff, 0xffffffff},
    {QPalette::ButtonText, 0xff000000, 0xff404040},
    {QPalette::Base, 0xffffffff, 0xffefefef},
    {QPalette::Shadow, 0xff767676, 0xffb1b1b1},
    {QPalette::Highlight, 0xff308cc6, 0xff919191},
    {QPalette::HighlightedText, 0xffffffff, 0xffffffff},
    {QPalette::Link, 0xff0000ff, 0xff0000ff},
    {QPalette::LinkVisited, 0xffff00ff, 0xffff00ff},
    {QPalette::AlternateBase, 0xfff7f7f7, 0xfff7f7f7},
    {QPalette::ToolTipBase, 0xffffffdc, 0xffffffdc},
    {QPalette::ToolTipText, 0xff000000, 0xff000000},
    {QPalette::PlaceholderText, 0x80000000, 0x80000000},
};

QPalette ownPalette() {
    QPalette pal;
    for (const RoleColours& c : kRoleColours) {
        const QColor enabled = QColor::fromRgba(c.enabled);
        pal.setColor(QPalette::Active, c.role, enabled);
        pal.setColor(QPalette::Inactive, c.role, enabled);
        pal.setColor(QPalette::Disabled, c.role, QColor::fromRgba(c.disabled));
    }
    pal.setColor(QPalette::Window, toQColor(layout::kBackground));
    return pal;
}

// Gives a widget and everything in it the style: a widget's style, unlike its palette,
// does not pass on to its children.
void useStyle(QWidget* root, QStyle* style) {
    root->setStyle(style);
    for (QWidget* w : root->findChildren<QWidget*>()) {
        w->setStyle(style);
    }
}

// The window's icon, drawn from the compiled-in pictures when the desktop asks: the
// larger sizes are the 32 px image with each pixel made a square, as the desktop's icon
// files are, and live only while they are handed over.
class PictureIconEngine : public QIconEngine {
  public:
    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
        if (size.width() <= 16 && size.height() <= 16) {
            return QPixmap(pictures::icon16());
        }
        const int factor = std::max(1, std::min(size.width(), size.height()) / 32);
        if (factor == 1) {
            return QPixmap(pictures::icon32());
        }
        // Each pixel copied into a square by hand: cheaper to start than the general
        // image transformation, for the one thing needed of it.
        const QImage icon32 = QImage(pictures::icon32()).convertToFormat(QImage::Format_ARGB32);
        QImage large(icon32.size() * factor, QImage::Format_ARGB32);
        for (int y = 0; y < large.height(); ++y) {
            const auto* from = reinterpret_cast<const QRgb*>(icon32.constScanLine(y / factor));
            auto* to = reinterpret_cast<QRgb*>(large.scanLine(y));
            for (int x = 0; x < large.width(); ++x) {
                to[x] = from[x / factor];
            }
        }
        return QPixmap::fromImage(std::move(large));
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        return {QSize(16, 16), QSize(32, 32), QSize(64, 64), QSize(128, 128)};
    }
    QIconEngine* clone() const override { return new PictureIconEngine; }
};

// The strip scaled to the screen: pixel for pixel at whole-number scales, where
// smoothing would only blur its one-pixel strokes; smoothed at fractional ones.
class PictureBox : public QLabel {
  public:
    explicit PictureBox(QWidget* parent) : QLabel(parent), picture_(pictures::strip()) {
        resize(picture_.size());
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The scale of what is painted on, a screen or an image; the widget's own may differ.
        const qreal scale = p.paintEngine()->paintDevice()->devicePixelRatioF();
        p.setRenderHint(QPainter::SmoothPixmapTransform, scale != std::floor(scale));
        p.drawPixmap(0, 0, picture_);
        if (hasFocus()) {
            // Inside the part that shows: the strip sticks out past the window's left edge.
            p.setPen(QPen(Qt::black, 1, Qt::DotLine));
            p.drawRect(rect().adjusted(3, 1, -2, -2));
        }
    }

  private:
    QPixmap picture_;
};

// A picker whose list and its frame are made only when the list is first opened:
// most runs never open one.
class PickerCombo : public QComboBox {
  public:
    explicit PickerCombo(QWidget* parent) : QComboBox(parent) {
        // Plain texts are all a picker's list holds: the default model's items would take
        // several times their memory.
        setModel(new QStringListModel(this));
        // A line edit of its own makes the box editable without building the list now.
        setLineEdit(new QLineEdit(this));
    }

    void showPopup() override {
        listBuilt_ = true;
        if (view()->window()->style() != style()) {
            useStyle(view()->window(), style());
        }
        QComboBox::showPopup();
    }

  protected:
    // A combo box builds its list to hand a new style on to it; until the list is
    // opened, only the field is placed anew.
    void changeEvent(QEvent* e) override {
        if (e->type() != QEvent::StyleChange || listBuilt_) {
            QComboBox::changeEvent(e);
            return;
        }
        QWidget::changeEvent(e);
        QResizeEvent placed(size(), size());
        QComboBox::resizeEvent(&placed);
    }

    // A text too long for the field shows from its first character once the user has
    // moved on, not from where the cursor had scrolled it.
    void focusOutEvent(QFocusEvent* e) override {
        QComboBox::focusOutEvent(e);
        if (e->reason() != Qt::PopupFocusReason) {
            lineEdit()->setCursorPosition(0);
        }
    }

  private:
    bool listBuilt_ = false;
};

// The widget style the layout's sizes were made for. Other styles ask more room of a
// combo box than the pickers have, and draw them empty. Nullptr where the desktop's own
// style is that one already.
QStyle* layoutStyle(QObject* owner) {
    static const QString kName = QStringLiteral("fusion");
    if (QApplication::style()->name().compare(kName, Qt::CaseInsensitive) == 0) {
        return nullptr;
    }
    QStyle* style = QStyleFactory::create(kName);
    style->setParent(owner);
    return style;
}

// The layout's style for the pickers, with the field wide enough for any three digits in
// the picker's font: the drop-down button gives up what the field lacks. Three digits
// ("100" minutes) are a time people type, and a field that scrolled them out of sight
// would show "00". The picker's own place and size stay the layout's.
class PickerStyle : public QProxyStyle {
  public:
    PickerStyle() : QProxyStyle(QStringLiteral("fusion")) {}

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget) const override {
        QRect r = QProxyStyle::subControlRect(control, option, part, widget);
        if (control != CC_ComboBox || (part != SC_ComboBoxEditField && part != SC_ComboBoxArrow)) {
            return r;
        }
        const QRect field =
            QProxyStyle::subControlRect(control, option, SC_ComboBoxEditField, widget);
        const int lacking = std::max(0, fieldWidthFor(option->fontMetrics) - field.width());
        if (part == SC_ComboBoxEditField) {
            r.setRight(r.right() + lacking);
        } else {
            r.setLeft(r.left() + lacking);
        }
        return r;
    }

    // What a line edit needs to show three of the font's widest digits without scrolling:
    // the text, one pixel for the cursor after it, and the line edit's own margin of two
    // pixels each side.
    static int fieldWidthFor(const QFontMetrics& metrics) {
        int digit = 0;
        for (char c = '0'; c <= '9'; ++c) {
            digit = std::max(digit, metrics.horizontalAdvance(QLatin1Char(c)));
        }
        return 3 * digit + 1 + 2 * 2;
    }
};

// The application's font stands in for the dialog font while the window is built: a line
// edit lays out its first, empty text in the application's font before it takes its own,
// and that would load a face no control shows. The message box keeps the desktop's font.
class DialogFontWhileBuilding {
  public:
    DialogFontWhileBuilding() : saved_(QApplication::font()) {
        QApplication::setFont(toQFont(layout::kDialogFont));
    }
    ~DialogFontWhileBuilding() { QApplication::setFont(saved_); }
    DialogFontWhileBuilding(const DialogFontWhileBuilding&) = delete;
    DialogFontWhileBuilding& operator=(const DialogFontWhileBuilding&) = delete;

  private:
    QFont saved_;
};

// A plain widget is announced as a filler inside nothing; as the program's one window it
// must be a frame, which screen readers name by its title when it gets the focus.
QAccessibleInterface* windowAccessible(const QString& /*className*/, QObject* object) {
    auto* window = qobject_cast<ShutdownWindow*>(object);
    return window != nullptr ? new QAccessibleWidget(window, QAccessible::Window) : nullptr;
}

}  // namespace

ShutdownWindow::ShutdownWindow(PowerOffRequest powerOff, QWidget* parent)
    : QWidget(parent), shutdown_(*this, std::move(powerOff)) {
    setObjectName(QStringLiteral("Shutdown"));
    // Once for the program, however many windows the tests make.
    static const bool accessibleInstalled = (QAccessible::installFactory(windowAccessible), true);
    static_cast<void>(accessibleInstalled);
    setWindowTitle(QString::fromLatin1(teks::kJudul));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // Nothing would follow a resize, so there is none: a fixed size also rules out maximizing.
    setFixedSize(layout::kClientWidth, layout::kClientHeight);
    setFont(toQFont(layout::kDialogFont));
    setPalette(ownPalette());
    setAutoFillBackground(true);
    QStyle* style = layoutStyle(this);
    const DialogFontWhileBuilding dialogFont;

    setWindowIcon(QIcon(new PictureIconEngine));

    // Created in the order they are drawn in; the shapes are painted under all of them.
    for (const layout::Label& entry : layout::kLabels) {
        auto* label = new QLabel(QString::fromUtf8(entry.text), this);
        label->setObjectName(QString::fromLatin1(entry.name));
        label->setFont(toQFont(entry.font));
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setGeometry(toQRect(entry.rect));
        if (entry.sizesToText) {
            label->adjustSize();
        }
    }

    auto* picture = new PictureBox(this);
    picture->setObjectName(QStringLiteral("Picture1"));
    picture->move(layout::kPicture1.x, layout::kPicture1.y);
    picture->setFocusPolicy(Qt::TabFocus);
    picture->setAccessibleName(QString::fromLatin1(layout::kPictureText));

    for (std::size_t i = 0; i < combos_.size(); ++i) {
        const layout::PickerBox& entry = layout::kPickerBoxes[i];
        auto* combo = new PickerCombo(this);
        combo->setObjectName(QString::fromLatin1(entry.name));
        // Typing a time and pressing Enter must not add it to the list.
        combo->setInsertPolicy(QComboBox::NoInsert);
        // Inline completion would turn a typed "1" into the list's "10" when the focus moves on.
        combo->setCompleter(nullptr);
        combo->setGeometry(toQRect(entry.rect));
        combo->setEditText(QString::fromLatin1(teks::kNol));
        // The buddy makes the label the picker's "labelled by", which is how screen readers
        // on Linux name it: there Qt announces an editable combo box by its text ("00")
        // whatever its name. The name is set as well, for the bridges that read it.
        auto* label = findChild<QLabel*>(QString::fromLatin1(entry.label));
        label->setBuddy(combo);
        combo->setAccessibleName(label->text());
        combos_[i] = combo;
    }

    command1_ = new FlatColourButton(toQColor(layout::kCommand1.background), this);
    command1_->setText(QString::fromLatin1(teks::kMulai));
    command1_->setObjectName(QString::fromLatin1(layout::kCommand1.name));
    command1_->setGeometry(toQRect(layout::kCommand1.rect));
    command1_->setFont(toQFont(layout::kCommand1.font));
    connect(command1_, &QPushButton::clicked, this, [this] { shutdown_.onClick(); });

    QWidget* previous = nullptr;
    for (const char* name : layout::kFocusOrder) {
        auto* w = findChild<QWidget*>(QString::fromLatin1(name));
        if (previous != nullptr) {
            setTabOrder(previous, w);
        }
        previous = w;
    }
    command1_->setFocus();
    if (style != nullptr) {
        useStyle(this, style);
    }
    auto* pickerStyle = new PickerStyle;
    pickerStyle->setParent(this);
    for (QComboBox* combo : combos_) {
        combo->setStyle(pickerStyle);
    }

    // A precise timer keeps a long countdown from drifting against the wall clock.
    timer1_ = new QTimer(this);
    timer1_->setObjectName(QStringLiteral("Timer1"));
    timer1_->setTimerType(Qt::PreciseTimer);
    timer1_->setInterval(layout::kTimerIntervalMs);
    connect(timer1_, &QTimer::timeout, this, [this] { shutdown_.onTick(); });

    shutdown_.onLoad();
}

void ShutdownWindow::centreOnScreen() {
    const QScreen* s = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    if (s == nullptr) {
        return;
    }
    QRect r(QPoint(0, 0), size());
    r.moveCenter(s->availableGeometry().center());
    move(r.topLeft());
}

void ShutdownWindow::beep() {
    QApplication::beep();
}

void ShutdownWindow::selectPickerText(Picker picker) {
    QComboBox* box = combo(picker);
    box->setFocus(Qt::OtherFocusReason);
    box->lineEdit()->selectAll();
}

bool ShutdownWindow::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) {
        shutdown_.onActivate();
    }
    return QWidget::event(e);
}

void ShutdownWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    for (const layout::Shape& shape : {layout::kShape1, layout::kShape2}) {
        const QRect r = toQRect(shape.rect);
        painter.fillRect(r, toQColor(shape.fill));
        painter.setPen(toQColor(shape.border));
        painter.drawRect(r.adjusted(0, 0, -1, -1));
    }
}

std::string ShutdownWindow::pickerText(Picker picker) const {
    return combo(picker)->currentText().toStdString();
}

void ShutdownWindow::setPickerText(Picker picker, const std::string& text) {
    combo(picker)->setEditText(q(text));
}

void ShutdownWindow::appendPickerItem(Picker picker, const std::string& text) {
    QComboBox* c = combo(picker);
    if (c->count() > 0) {
        c->addItem(q(text));
        return;
    }
    // The first item would otherwise become the current one and replace the shown text.
    const QString shown = c->currentText();
    c->addItem(q(text));
    c->setEditText(shown);
}

void ShutdownWindow::setPickerEnabled(Picker picker, bool enabled) {
    combo(picker)->setEnabled(enabled);
}

std::string ShutdownWindow::caption() const {
    return command1_->text().toStdString();
}

void ShutdownWindow::setCaption(const std::string& caption) {
    command1_->setText(q(caption));
}

void ShutdownWindow::setTimerEnabled(bool enabled) {
    if (enabled) {
        timer1_->start();
    } else {
        timer1_->stop();
    }
}

void ShutdownWindow::setTitle(const std::string& title) {
    setWindowTitle(q(title));
}

bool ShutdownWindow::isMinimized() const {
    return QWidget::isMinimized();
}

void ShutdownWindow::showError(const std::string& text, const std::string& title) {
    QMessageBox box(QMessageBox::Critical, q(title), q(text), QMessageBox::Ok, this);
    box.exec();
}

}  // namespace lumora
