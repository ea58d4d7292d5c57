#pragma once
#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace tcpsrv {

// Dialog positions and sizes are kept in twips (1/1440 inch), as the product line's forms
// state them; the screen's logical resolution turns them into pixels.
inline int twipsToPixels(double twips) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    return int(std::lround(twips * dpi / 1440.0));
}

}  // namespace tcpsrv
