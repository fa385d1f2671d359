// The main window on Qt Widgets, laid out from the shared layout description.
#include "ShutdownWindow.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSocketNotifier>
#include <QStyle>
#include <QStyleFactory>
#include <QVersionNumber>
#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <utility>

#include "StayAwake.h"
#include "Widgets.h"
#include "layout.h"

namespace lumora {

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// The colours every control of the window is drawn in, whatever the desktop's colour
// scheme says: the look is fixed, and a dark scheme would put light text on the yellow.
// These are the light colours the window was drawn in on a desktop without a scheme;
// active and inactive windows look alike. (Fusion's standard palette, whose light form
// this is but for the disabled texts, follows a dark scheme from Qt 6.4 on.)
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

// WCAG's linear light of each 8-bit channel value, worked out as the program is compiled:
// the power of 2.4 at run time would pull in the maths library, one more for the loader to
// search at every start. x^2.4 is x² times the fifth root of x², found by Newton's method.
constexpr double fifthRoot(double a) {
    double x = 1;
    for (int i = 0; i < 100; ++i) {
        x -= (x * x * x * x * x - a) / (5 * x * x * x * x);
    }
    return x;
}
constexpr std::array<double, 256> linearLight() {
    std::array<double, 256> table{};
    for (size_t v = 0; v < table.size(); ++v) {
        const double c = static_cast<double>(v) / 255;
        const double t = (c + 0.055) / 1.055;
        table[v] = c <= 0.03928 ? c / 12.92 : t * t * fifthRoot(t * t);
    }
    return table;
}
constexpr std::array<double, 256> kLinearLight = linearLight();

// WCAG's relative luminance, from 0 (black) to 1 (white).
double luminance(const QColor& c) {
    const auto linear = [](int v) { return kLinearLight[static_cast<size_t>(v)]; };
    return 0.2126 * linear(c.red()) + 0.7152 * linear(c.green()) + 0.0722 * linear(c.blue());
}
// WCAG's contrast between two colours, from 1 (the same) to 21 (black and white).
double contrastBetween(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What people who need high contrast ask of text: WCAG's enhanced level.
constexpr double kHighContrast = 7.0;

// Each text colour with what it is drawn on.
constexpr std::pair<QPalette::ColorRole, QPalette::ColorRole> kTextPairs[] = {
    {QPalette::WindowText, QPalette::Window},
    {QPalette::Text, QPalette::Base},
    {QPalette::ButtonText, QPalette::Button},
    {QPalette::HighlightedText, QPalette::Highlight},
};

// The desktop's own palette where it is a high-contrast one, as a desktop's high-contrast
// theme gives it (every text at 7:1 or more). Where it is not (the desktop only said it
// wants more contrast), its light or dark side in black and white: black on white, or
// white on black under a dark palette. The countdown is read off the disabled pickers, so
// disabled texts stay as they are enabled.
QPalette highContrastPalette(const QPalette& desktop) {
    const bool high = std::all_of(std::begin(kTextPairs), std::end(kTextPairs), [&](auto p) {
        return contrastBetween(desktop.color(QPalette::Active, p.first),
                               desktop.color(QPalette::Active, p.second)) >= kHighContrast;
    });
    QPalette pal = desktop;
    if (!high) {
        const bool dark = luminance(desktop.color(QPalette::Window)) <
                          luminance(desktop.color(QPalette::WindowText));
        const QColor ink = dark ? Qt::white : Qt::black;
        const QColor paper = dark ? Qt::black : Qt::white;
        for (const QPalette::ColorRole role :
             {QPalette::Window, QPalette::Base, QPalette::AlternateBase, QPalette::Button,
              QPalette::Light, QPalette::Midlight, QPalette::ToolTipBase,
              QPalette::HighlightedText}) {
            pal.setColor(role, paper);
        }
        for (const QPalette::ColorRole role :
             {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::BrightText,
              QPalette::Dark, QPalette::Mid, QPalette::Shadow, QPalette::Highlight,
              QPalette::ToolTipText, QPalette::PlaceholderText, QPalette::Link,
              QPalette::LinkVisited}) {
            pal.setColor(role, ink);
        }
    }
    for (const auto& [text, under] : kTextPairs) {
        for (const QPalette::ColorRole role : {text, under}) {
            pal.setColor(QPalette::Disabled, role, pal.color(QPalette::Active, role));
        }
    }
    return pal;
}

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

// The application's font stands in for the dialog font while the window is built: a line
// edit lays out its first, empty text in the application's font before it takes its own,
// and that would load a face no control shows. The message box keeps the desktop's font.
class DialogFontWhileBuilding {
  public:
    DialogFontWhileBuilding() : saved_(QApplication::font()) {
        QApplication::setFont(toQFont(layout::fontOf(layout::FontRole::Dialog)));
    }
    ~DialogFontWhileBuilding() { QApplication::setFont(saved_); }
    DialogFontWhileBuilding(const DialogFontWhileBuilding&) = delete;
    DialogFontWhileBuilding& operator=(const DialogFontWhileBuilding&) = delete;

  private:
    QFont saved_;
};

// A plain widget is announced as a filler inside nothing; as the program's one window it
// must be a frame, which screen readers name by its title when it gets the focus.
// The announcement of a new caption is a notification; the button says the time left.
QAccessibleInterface* windowAccessible(const QString& /*className*/, QObject* object) {
    if (auto* window = qobject_cast<ShutdownWindow*>(object)) {
        return new QAccessibleWidget(window, QAccessible::Window);
    }
    if (auto* button = dynamic_cast<FlatColourButton*>(object)) {
        return buttonAccessible(button);
    }
    if (auto* announcement = dynamic_cast<Announcement*>(object)) {
        return new QAccessibleWidget(announcement, QAccessible::Notification);
    }
    return nullptr;
}

// Whether Qt's bridge sends the new name with a name change, so that Orca says a new
// caption of the focused button by itself: from Qt 6.5 on. Asked of the Qt that runs, which
// may be newer than the one built against.
bool bridgeSendsNewNames() {
    static const bool sends =
        QVersionNumber::fromString(QLatin1String(qVersion())) >= QVersionNumber(6, 5);
    return sends;
}

QLabel* makeLabel(const layout::Label& entry, QWidget* parent) {
    auto* label = new QLabel(QString::fromUtf8(entry.text), parent);
    label->setObjectName(QString::fromLatin1(entry.name));
    label->setFont(toQFont(layout::fontOf(entry.font)));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(toQRect(entry.rect));
    if (entry.sizesToText) {
        label->adjustSize();
    }
    return label;
}

}  // namespace

ShutdownWindow::ShutdownWindow(PowerOffRequest powerOff, TakeHold takeHold, QWidget* parent)
    : QWidget(parent),
      shutdown_(*this, std::move(powerOff)),
      clock_(std::make_unique<StayAwake::AwakeClock>()),
      alarm_(std::make_unique<StayAwake::AwakeAlarm>()),
      takeHold_(std::move(takeHold)) {
    setUpFrame();
    QStyle* style = layoutStyle(this);
    const DialogFontWhileBuilding dialogFont;
    setWindowIcon(QIcon(new PictureIconEngine));

    // Created in the order they are drawn in; the shapes are painted under all of them.
    for (const layout::Label& entry : layout::kLabels) {
        makeLabel(entry, this);
    }
    std::array<QLabel*, 3> pickerLabels{};
    for (std::size_t i = 0; i < pickerLabels.size(); ++i) {
        pickerLabels[i] = makeLabel(layout::kPickerBoxes[i].label, this);
    }
    createPicture();
    auto* pickerStyle = new PickerStyle;
    pickerStyle->setParent(this);
    createPickers(pickerLabels, pickerStyle);
    createButton();
    setFocusOrder();
    if (style != nullptr) {
        useStyle(this, style);  // the pickers keep theirs
    }
    createTimer();
    shutdown_.onLoad();
}

ShutdownWindow::~ShutdownWindow() {
    // Closed while counting, the window lets go of the machine, its watch first: the
    // descriptor it watches closes with the hold.
    setStayAwake(false);
    // Likewise the alarm's watch, before the alarm closes its descriptor.
    delete alarmNotifier_;
}

void ShutdownWindow::setUpFrame() {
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
    setFont(toQFont(layout::fontOf(layout::FontRole::Dialog)));
    setPalette(ownPalette());
    setAutoFillBackground(true);
}

void ShutdownWindow::createPicture() {
    picture1_ = new PictureBox(this);
    picture1_->setObjectName(QString::fromLatin1(layout::kPicture1.name));
    picture1_->move(layout::kPicture1.rect.x, layout::kPicture1.rect.y);
    picture1_->setFocusPolicy(Qt::TabFocus);
    picture1_->setAccessibleName(QString::fromLatin1(layout::kPicture1.text));
}

void ShutdownWindow::createPickers(const std::array<QLabel*, 3>& labels, QStyle* style) {
    // Lent to each picker in turn while it is made, in place of a completer of its own.
    QCompleter standIn;
    for (std::size_t i = 0; i < combos_.size(); ++i) {
        const layout::PickerBox& entry = layout::kPickerBoxes[i];
        auto* combo = new PickerCombo(this, style, &standIn);
        combo->setObjectName(QString::fromLatin1(entry.name));
        // Typing a time and pressing Enter must not add it to the list.
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setGeometry(toQRect(entry.rect));
        combo->setEditText(QString::fromLatin1(teks::kNol));
        // The buddy makes the label the picker's "labelled by", which is how screen readers
        // on Linux name it: there Qt announces an editable combo box by its text ("00")
        // whatever its name. The name is set as well, for the bridges that read it.
        labels[i]->setBuddy(combo);
        combo->setAccessibleName(labels[i]->text());
        combos_[i] = combo;
    }
}

void ShutdownWindow::createButton() {
    auto* button = new FlatColourButton(toQColor(layout::kCommand1.background), this);
    // The pickers show the time left, but are out of reach while counting; the title shows
    // it only while minimized.
    button->setDescription([this] { return q(shutdown_.timeLeft()); });
    command1_ = button;
    command1_->setText(QString::fromLatin1(teks::kMulai));
    command1_->setObjectName(QString::fromLatin1(layout::kCommand1.name));
    command1_->setGeometry(toQRect(layout::kCommand1.rect));
    command1_->setFont(toQFont(layout::fontOf(layout::kCommand1.font)));
    connect(command1_, &QPushButton::clicked, this, [this] { shutdown_.onClick(clock_->now()); });
}

QWidget* ShutdownWindow::widget(layout::Control control) const {
    switch (control) {
        case layout::Control::Command1:
            return command1_;
        case layout::Control::Picture1:
            return picture1_;
        default:
            return combos_[static_cast<std::size_t>(control)];
    }
}

void ShutdownWindow::setFocusOrder() {
    QWidget* previous = nullptr;
    for (const layout::Control control : layout::kFocusOrder) {
        QWidget* w = widget(control);
        if (previous != nullptr) {
            setTabOrder(previous, w);
        }
        previous = w;
    }
    widget(layout::kFocusOrder[0])->setFocus();
}

void ShutdownWindow::createTimer() {
    // Armed anew for each change of the seconds shown; precise, so that the change comes
    // on the whole second of the deadline, not up to a twentieth of its delay after it.
    timer1_ = new QTimer(this);
    timer1_->setObjectName(QStringLiteral("Timer1"));
    timer1_->setTimerType(Qt::PreciseTimer);
    timer1_->setSingleShot(true);
    connect(timer1_, &QTimer::timeout, this, [this] {
        alarm_->silence();
        // A tick that was due while the machine slept comes as it wakes, perhaps before
        // the word of the sleep: it must not count down.
        if (!stoppedBySleep()) {
            shutdown_.onTick(clock_->now());
            command1_->descriptionChanged();  // the time left
        }
    });
    // Only wakes the loop: Timer1, due by then, ticks on the loop's way round.
    if (alarm_->descriptor() >= 0) {
        alarmNotifier_ = new QSocketNotifier(static_cast<qintptr>(alarm_->descriptor()),
                                             QSocketNotifier::Read, this);
        connect(alarmNotifier_, &QSocketNotifier::activated, this, [this] { alarm_->silence(); });
    }
}

bool ShutdownWindow::stoppedBySleep() {
    if (!hold_ || !hold_->slept()) {
        return false;
    }
    shutdown_.onSlept();
    return true;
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
    // The desktop's high-contrast theme may come, or change, after the wish for it.
    if (e->type() == QEvent::ApplicationPaletteChange && highContrast_) {
        showLook();
    }
    if (e->type() == QEvent::UpdateRequest) {
        // The window is about to paint, and a picture of part of it can be taken only now.
        for (QComboBox* c : combos_) {
            static_cast<PickerField*>(c->lineEdit())->takePicture();
        }
    }
    return QWidget::event(e);
}

void ShutdownWindow::setHighContrast(bool high) {
    if (high == highContrast_) {
        return;
    }
    highContrast_ = high;
    showLook();
}

void ShutdownWindow::showLook() {
    setPalette(highContrast_ ? highContrastPalette(QGuiApplication::palette()) : ownPalette());
    static_cast<FlatColourButton*>(command1_)->setHighContrast(highContrast_);
    static_cast<PictureBox*>(picture1_)->setHighContrast(highContrast_);
    update();
}

void ShutdownWindow::paintEvent(QPaintEvent* e) {
    QPainter painter(this);
    for (const layout::Shape& shape : layout::kShapes) {
        const QRect r = toQRect(shape.rect);
        // Most repaints are of a control's part: a shape outside it adds nothing.
        if (!e->region().intersects(r)) {
            continue;
        }
        if (highContrast_) {
            // The banner in the window's colours, its shadow as solid as the text.
            const bool shadow = &shape == &layout::kShapes[0];
            painter.fillRect(r, palette().color(shadow ? QPalette::WindowText : QPalette::Window));
            painter.setPen(palette().color(QPalette::WindowText));
        } else {
            painter.fillRect(r, toQColor(shape.fill));
            painter.setPen(toQColor(shape.border));
        }
        painter.drawRect(r.adjusted(0, 0, -1, -1));
    }
}

std::string ShutdownWindow::pickerText(Picker picker) const {
    return combo(picker)->currentText().toStdString();
}

void ShutdownWindow::setPickerText(Picker picker, const std::string& text) {
    // Each new text is an event for screen readers, a text that stays is none.
    const QString shown = q(text);
    if (combo(picker)->currentText() != shown) {
        combo(picker)->setEditText(shown);
    }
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
    command1_->descriptionChanged();  // the time left, or nothing once stopped
    if (bridgeSendsNewNames() && command1_->hasFocus()) {
        return;  // the bridge's name change says it
    }
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QAccessibleAnnouncementEvent said(command1_, command1_->text());
    QAccessible::updateAccessibility(&said);
#else
    if (announcement_ == nullptr) {
        announcement_ = new Announcement(this);
    }
    announcement_->announce(command1_->text());
#endif
}

void ShutdownWindow::setStayAwake(bool awake) {
    if (wakeNotifier_ != nullptr) {
        // Perhaps in its own signal: deleted once that has returned.
        wakeNotifier_->setEnabled(false);
        wakeNotifier_->deleteLater();
        wakeNotifier_ = nullptr;
    }
    hold_.reset();
    if (!awake || !takeHold_) {
        return;
    }
    // GNOME lists the hold with the window it names; only X has window ids to give.
    const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
    hold_ = takeHold_(x11 ? static_cast<unsigned long>(winId()) : 0UL);
    const int descriptor = hold_ ? hold_->wakeDescriptor() : -1;
    if (descriptor < 0) {
        return;
    }
    wakeNotifier_ =
        new QSocketNotifier(static_cast<qintptr>(descriptor), QSocketNotifier::Read, this);
    connect(wakeNotifier_, &QSocketNotifier::activated, this, [this] {
        if (!stoppedBySleep() && hold_ && hold_->wakeDescriptor() < 0 && wakeNotifier_ != nullptr) {
            // The bus is gone: its socket would stay readable for nothing.
            wakeNotifier_->setEnabled(false);
        }
    });
}

void ShutdownWindow::armTimer(std::chrono::milliseconds delay) {
    const auto wait = std::max(delay, std::chrono::milliseconds::zero());
    timer1_->start(wait);
    // A millisecond on, as the clock reads whole ones: never before Timer1 is due.
    alarm_->ringAt(clock_->now() + wait + std::chrono::milliseconds(1));
}

void ShutdownWindow::stopTimer() {
    timer1_->stop();
    alarm_->silence();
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
