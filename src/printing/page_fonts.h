#pragma once
#include <QFont>
#include <QString>
#include <QStringList>

namespace tcpsrv {

// The fonts the tickets name, mapped to installed ones through one table: the Ming-style
// Chinese fonts to Noto Serif CJK TC (which has a real bold face; AR PL UMing behind it),
// the Kai-style one to AR PL UKai, Arial to the metric-compatible Liberation Sans with
// Noto Sans CJK TC for the Chinese characters, the printer's device fonts to Noto Sans CJK.
QStringList substituteFamilies(const QString& fontName);

// Device fonts of the slip and receipt printers. "8 cpi (RED)" prints red and "8 cpi"
// black, both in the printer's own Chinese face; text written in "control" is a command
// to the printer ("C" sounds the buzzer) and is never drawn.
enum class DeviceFont { None, Black, Red, Control };
DeviceFont deviceFontOf(const QString& fontName);

// The font for drawing in twips: the pixel size is the point size times 20, so a painter
// scaled to twips draws it at its true size on every device.
QFont pageFont(const QString& fontName, double points, bool bold, bool underline);

}  // namespace tcpsrv
