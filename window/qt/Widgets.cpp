// The main window's helper widgets.
#include "Widgets.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QCompleter>
#include <QImage>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPaintEngine>
#include <QPainter>
#include <QStringListModel>
#include <algorithm>
#include <cmath>
#include <utility>

#include "pictures.h"

namespace lumora {

void useStyle(QWidget* root, QStyle* style) {
    root->setStyle(style);
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->testAttribute(Qt::WA_SetStyle)) {
            w->setStyle(style);
        }
    }
}

void FlatColourButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();
    const bool down = isDown();
    if (highContrast_) {
        const QColor text = palette().color(QPalette::ButtonText);
        p.fillRect(r, palette().color(QPalette::Button));
        // As wide as the raised edge, so the caption sits where it always does.
        p.setPen(text);
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.drawRect(r.adjusted(1, 1, -2, -2));
        p.setFont(font());
        p.drawText(r.translated(down ? 1 : 0, down ? 1 : 0), Qt::AlignCenter, this->text());
        if (hasFocus()) {
            p.setPen(QPen(text, 1, Qt::DotLine));
            const int inset = layout::kCommand1.focusInset;
            p.drawRect(r.adjusted(inset, inset, -inset - 1, -inset - 1));
        }
        return;
    }
    p.fillRect(r, face_);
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
        // A drawn rectangle takes one pixel more than its size, right and below.
        const int inset = layout::kCommand1.focusInset;
        p.drawRect(r.adjusted(inset, inset, -inset - 1, -inset - 1));
    }
}

void FlatColourButton::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Enter && QAccessible::isActive()) {
        e->ignore();
        return;
    }
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (enter && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        click();
        return;
    }
    QPushButton::keyPressEvent(e);
}

void FlatColourButton::descriptionChanged() {
    if (!QAccessible::isActive() || !hasFocus()) {
        return;  // a screen reader reads the focus afresh when it comes to the button
    }
    QAccessible::State focused;
    focused.focused = true;
    QAccessibleStateChangeEvent again(this, focused);
    QAccessible::updateAccessibility(&again);
}

namespace {

// What a line edit adds to its text's width to show it without scrolling: one pixel for the
// cursor after it, and its own margin of two pixels each side.
constexpr int kLineEditExtra = 1 + 2 * 2;

int widthShowing(const QFontMetrics& metrics, const QString& text) {
    return metrics.horizontalAdvance(text) + kLineEditExtra;
}

// Qt's own push button interface is not public; this gives what it gives a plain button:
// the caption as the name, the pressed state and the press action.
class ButtonAccessible : public QAccessibleWidget {
  public:
    explicit ButtonAccessible(FlatColourButton* button)
        : QAccessibleWidget(button, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override {
        const auto* b = static_cast<const FlatColourButton*>(widget());
        switch (t) {
            case QAccessible::Name:
                return b->accessibleName().isEmpty() ? b->text() : b->accessibleName();
            case QAccessible::Description: {
                const QString said = b->description();
                return said.isEmpty() ? QAccessibleWidget::text(t) : said;
            }
            default:
                return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.pressed = static_cast<const FlatColourButton*>(widget())->isDown();
        return s;
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (widget()->isEnabled()) {
            names.prepend(pressAction());
        }
        return names;
    }

    void doAction(const QString& actionName) override {
        if (actionName == pressAction() && widget()->isEnabled()) {
            static_cast<FlatColourButton*>(widget())->click();
            return;
        }
        QAccessibleWidget::doAction(actionName);
    }
};

}  // namespace

QAccessibleInterface* buttonAccessible(FlatColourButton* button) {
    return new ButtonAccessible(button);
}

QPixmap PictureIconEngine::pixmap(const QSize& size, QIcon::Mode, QIcon::State) {
    if (size.width() <= 16 && size.height() <= 16) {
        return QPixmap(pictures::icon16());
    }
    const int factor = std::max(1, std::min(size.width(), size.height()) / 32);
    if (factor == 1) {
        return QPixmap(pictures::icon32());
    }
    // Each pixel copied into a square by hand: cheaper to start than the general image
    // transformation, for the one thing needed of it. A row is made once, then copied to
    // the other rows of its squares.
    const QImage icon32 = QImage(pictures::icon32()).convertToFormat(QImage::Format_ARGB32);
    QImage large(icon32.size() * factor, QImage::Format_ARGB32);
    const int width = large.width();
    for (int y = 0; y < icon32.height(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(icon32.constScanLine(y));
        auto* to = reinterpret_cast<QRgb*>(large.scanLine(y * factor));
        for (int x = 0; x < width; ++x) {
            to[x] = from[x / factor];
        }
        for (int copy = 1; copy < factor; ++copy) {
            std::copy_n(to, width, reinterpret_cast<QRgb*>(large.scanLine(y * factor + copy)));
        }
    }
    return QPixmap::fromImage(std::move(large));
}

void PictureIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
                              QIcon::State state) {
    painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
}

QList<QSize> PictureIconEngine::availableSizes(QIcon::Mode, QIcon::State) {
    return {QSize(16, 16), QSize(32, 32), QSize(64, 64), QSize(128, 128)};
}

PictureBox::PictureBox(QWidget* parent) : QLabel(parent), picture_(pictures::strip()) {
    resize(picture_.size());
}

void PictureBox::setHighContrast(bool high) {
    if (!high) {
        picture_ = QPixmap(pictures::strip());
        update();
        return;
    }
    // The strip holds two colours: the window's yellow under words of another.
    QImage strip = QImage(pictures::strip()).convertToFormat(QImage::Format_RGB32);
    const QRgb paper = toQColor(layout::kBackground).rgb();
    const QRgb ink = palette().color(QPalette::WindowText).rgb();
    const QRgb window = palette().color(QPalette::Window).rgb();
    for (int y = 0; y < strip.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(strip.scanLine(y));
        for (int x = 0; x < strip.width(); ++x) {
            row[x] = row[x] == paper ? window : ink;
        }
    }
    picture_ = QPixmap::fromImage(std::move(strip));
    update();
}

void PictureBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The scale of what is painted on, a screen or an image; the widget's own may differ.
    const qreal scale = p.paintEngine()->paintDevice()->devicePixelRatioF();
    p.setRenderHint(QPainter::SmoothPixmapTransform, scale != std::floor(scale));
    p.drawPixmap(0, 0, picture_);
    if (hasFocus()) {
        // Inside the part that shows: the strip sticks out past the window's left edge.
        p.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
        p.drawRect(rect().adjusted(3, 1, -2, -2));
    }
}

PickerCombo::PickerCombo(QWidget* parent, QStyle* style, QCompleter* lent) : QComboBox(parent) {
    // Before the box has parts or is polished, when a style costs least to change.
    setStyle(style);
    // Plain texts are all a picker's list holds: the default model's items would take
    // several times their memory.
    setModel(new QStringListModel(this));
    // A line edit of its own makes the box editable without building the list now. With a
    // completer on it the box makes none of its own, which would cost several times a bare
    // one to set up on the list, only to be thrown away: the picker completes nothing.
    field_ = new PickerField(this);
    field_->setCompleter(lent);
    setLineEdit(field_);
    setCompleter(nullptr);
    connect(this, &QComboBox::currentIndexChanged, this,
            &PickerCombo::soonClosedListHasNoCurrentItem);
}

void PickerCombo::paintEvent(QPaintEvent* e) {
    field_->underChanged();
    QComboBox::paintEvent(e);
}

void PickerCombo::showPopup() {
    listBuilt_ = true;
    if (view()->window()->style() != style()) {
        useStyle(view()->window(), style());
    }
    QComboBox::showPopup();
}

void PickerCombo::hidePopup() {
    QComboBox::hidePopup();
    // The list hands on the item picked in it after it has closed.
    soonClosedListHasNoCurrentItem();
}

void PickerCombo::childEvent(QChildEvent* e) {
    QComboBox::childEvent(e);
    if (e->added()) {
        soonClosedListHasNoCurrentItem();  // once the list inside it is in place
    }
}

void PickerCombo::soonClosedListHasNoCurrentItem() {
    QMetaObject::invokeMethod(this, &PickerCombo::closedListHasNoCurrentItem, Qt::QueuedConnection);
}

void PickerCombo::closedListHasNoCurrentItem() {
    // Looked for, not asked of the box, which would make the list.
    auto* list = findChild<QAbstractItemView*>();
    if (list != nullptr && !list->isVisible() && list->selectionModel() != nullptr &&
        list->selectionModel()->currentIndex().isValid()) {
        list->selectionModel()->clear();
    }
}

void PickerCombo::changeEvent(QEvent* e) {
    if (e->type() != QEvent::StyleChange || listBuilt_) {
        QComboBox::changeEvent(e);
        return;
    }
    QWidget::changeEvent(e);
    QResizeEvent placed(size(), size());
    QComboBox::resizeEvent(&placed);
}

void PickerCombo::focusOutEvent(QFocusEvent* e) {
    // The field says it is focused while the box is, but Qt tells screen readers only of the
    // box's focus. They would keep the field as focused, and take a caret move in it later,
    // a countdown's new text in the dimmed picker, for the focus coming back to it.
    if (QAccessible::isActive()) {
        QAccessible::State focused;
        focused.focused = true;
        QAccessibleStateChangeEvent left(lineEdit(), focused);
        QAccessible::updateAccessibility(&left);
    }
    QComboBox::focusOutEvent(e);
    if (e->reason() == Qt::PopupFocusReason) {
        return;
    }
    // A text that fits keeps the cursor after it, where a countdown's new text of the same
    // length leaves it: a cursor that moves in a dimmed picker would tell screen readers of
    // a caret move, and Orca 43 takes one for the focus.
    QLineEdit* field = lineEdit();
    if (widthShowing(field->fontMetrics(), field->text()) <= field->width()) {
        field->end(false);
    } else {
        field->setCursorPosition(0);
    }
}

void PickerField::underChanged() {
    if (picturing_) {
        return;
    }
    old_ = true;
    if (paintsAll()) {
        update();
    }
}

void PickerField::changeEvent(QEvent* e) {
    switch (e->type()) {
        case QEvent::EnabledChange:
            // The box under it is disabled already: it learns of it after its field.
            takePicture();
            break;
        case QEvent::StyleChange:
        case QEvent::PaletteChange:
        case QEvent::FontChange:
            underChanged();
            break;
        default:
            break;
    }
    QLineEdit::changeEvent(e);
}

void PickerField::takePicture() {
    const qreal scale = devicePixelRatioF();
    if (isEnabled() || !isVisible() || scale != std::floor(scale)) {
        if (paintsAll()) {
            setAttribute(Qt::WA_OpaquePaintEvent, false);
            under_ = QPixmap();
            update();
        }
        return;
    }
    if (paintsAll() && !old_ && under_.deviceIndependentSize() == QSizeF(size()) &&
        under_.devicePixelRatio() == scale) {
        return;
    }
    QPixmap picture(size() * scale);
    picture.setDevicePixelRatio(scale);
    QWidget* top = window();
    picturing_ = true;
    top->render(&picture, QPoint(), QRegion(QRect(mapTo(top, QPoint()), size())),
                QWidget::DrawWindowBackground | QWidget::DrawChildren);
    picturing_ = false;
    under_ = std::move(picture);
    old_ = false;
    if (!paintsAll()) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        update();
    }
}

void PickerField::paintEvent(QPaintEvent* e) {
    if (picturing_) {
        return;
    }
    if (paintsAll()) {
        QPainter(this).drawPixmap(0, 0, under_);
    }
    QLineEdit::paintEvent(e);
}

Announcement::Announcement(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, 1, 1);
    hide();
    // Long enough for Orca to have read the name, which it does as the notification shows.
    hideTimer_.setSingleShot(true);
    hideTimer_.setInterval(1000);
    connect(&hideTimer_, &QTimer::timeout, this, &QWidget::hide);
}

void Announcement::announce(const QString& text) {
    hide();
    setAccessibleName(text);
    show();
    hideTimer_.start();
}

namespace {

// What a line edit needs to show three digits without scrolling. The digits of a face are
// as wide as each other (so that figures line up in columns); only the "0" the pickers show
// anyway is measured, which costs no glyph more at start.
int fieldWidthFor(const QFontMetrics& metrics) {
    return 3 * metrics.horizontalAdvance(QLatin1Char('0')) + kLineEditExtra;
}

}  // namespace

QRect PickerStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                  SubControl part, const QWidget* widget) const {
    QRect r = QProxyStyle::subControlRect(control, option, part, widget);
    if (control != CC_ComboBox || (part != SC_ComboBoxEditField && part != SC_ComboBoxArrow)) {
        return r;
    }
    const QRect field = QProxyStyle::subControlRect(control, option, SC_ComboBoxEditField, widget);
    // Measured once: the pickers' font is the layout's and stays, and a style is asked for
    // these parts over and over.
    if (fieldWidth_ == 0) {
        fieldWidth_ = fieldWidthFor(option->fontMetrics);
    }
    const int lacking = std::max(0, fieldWidth_ - field.width());
    if (part == SC_ComboBoxEditField) {
        r.setRight(r.right() + lacking);
    } else {
        r.setLeft(r.left() + lacking);
    }
    return r;
}

}  // namespace lumora
