// The layout's rectangles, colours and fonts as Qt's, for the Qt window and for the floor
// window its start-up is measured against (bench/floor_window.cpp). Header-only: the floor
// links nothing of the window's, whose widgets would add to the count it stands for.
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

#include "layout.h"

namespace lumora {

inline QColor toQColor(layout::Rgb c) {
    return QColor(c.r, c.g, c.b);
}

inline QRect toQRect(layout::Rect r) {
    return QRect(r.x, r.y, r.width, r.height);
}

inline QFont toQFont(const layout::Font& f) {
    QFont font(QString::fromLatin1(f.face));
    // Where the face is missing, fontconfig's nearest sans-serif stands in at the same size.
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(f.points);
    font.setBold(f.bold);
    return font;
}

}  // namespace lumora
