// The main window on Qt Widgets, laid out from the shared layout description.
#include "ShutdownWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <utility>

#include "layout.h"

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

  private:
    QColor face_;
};

}  // namespace

ShutdownWindow::ShutdownWindow(PowerOffRequest powerOff, QWidget* parent)
    : QWidget(parent), shutdown_(*this, std::move(powerOff)) {
    setObjectName(QStringLiteral("Shutdown"));
    setWindowTitle(QString::fromLatin1(teks::kJudul));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // Nothing would follow a resize, so there is none: a fixed size also rules out maximizing.
    setFixedSize(layout::kClientWidth, layout::kClientHeight);
    setFont(toQFont(layout::kDialogFont));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, toQColor(layout::kBackground));
    setPalette(pal);
    setAutoFillBackground(true);

    QIcon icon;
    icon.addFile(QStringLiteral(":/lumora/icon32.xpm"), QSize(32, 32));
    icon.addFile(QStringLiteral(":/lumora/icon16.xpm"), QSize(16, 16));
    setWindowIcon(icon);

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

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Picture1"));
    picture->setPixmap(QPixmap(QStringLiteral(":/lumora/strip.xpm")));
    picture->move(layout::kPicture1.x, layout::kPicture1.y);
    picture->resize(picture->pixmap().size());
    picture->setFocusPolicy(Qt::TabFocus);
    picture->setAccessibleName(QString::fromLatin1(layout::kPictureText));

    for (int i = 0; i < 3; ++i) {
        const layout::PickerBox& entry = layout::kPickerBoxes[i];
        auto* combo = new QComboBox(this);
        combo->setObjectName(QString::fromLatin1(entry.name));
        combo->setEditable(true);
        // Typing a time and pressing Enter must not add it to the list.
        combo->setInsertPolicy(QComboBox::NoInsert);
        // Inline completion would turn a typed "1" into the list's "10" when the focus moves on.
        combo->setCompleter(nullptr);
        combo->setGeometry(toQRect(entry.rect));
        combo->setEditText(QString::fromLatin1(teks::kNol));
        // The countdown is read off the disabled pickers, so their text stays dark.
        QPalette comboPalette = combo->palette();
        comboPalette.setColor(QPalette::Disabled, QPalette::Text, QColor(64, 64, 64));
        comboPalette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(64, 64, 64));
        combo->setPalette(comboPalette);
        // The buddy gives the label's keyboard link; an editable combo box would otherwise
        // be announced by its text ("00"), so the name is set from the label as well.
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
