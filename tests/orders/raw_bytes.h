#pragma once
// Expected receipt-printer bytes, and comparing them with what a port received.
#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <gtest/gtest.h>
#include "support/qstring_printer.h"
#include "support/temp_home.h"

// Control sequences written in hex, text lines in Big5 followed by CR LF.
class Bytes {
public:
    Bytes& hex(const char* text) {
        b_ += QByteArray::fromHex(QByteArray(text).replace(' ', ""));
        return *this;
    }
    Bytes& line(const QString& text = QString()) {
        b_ += toBig5(text) + "\r\n";
        return *this;
    }
    Bytes& raw(const QByteArray& bytes) {
        b_ += bytes;
        return *this;
    }
    operator QByteArray() const { return b_; }

private:
    QByteArray b_;
};

inline const QString kRule39(39, QLatin1Char('-'));
inline const QString kRule42(42, QLatin1Char('-'));

// Pads with spaces to n Big5 bytes, on the right or on the left.
inline QString pad(const QString& text, int n) { return text + QString(n - toBig5(text).size(), QLatin1Char(' ')); }
inline QString padLeft(const QString& text, int n) { return QString(n - toBig5(text).size(), QLatin1Char(' ')) + text; }

// An order-ticket item line: the text in 30 bytes, then the amount right-aligned in 7.
inline QString orderItem(const QString& text, const QString& amount) {
    return pad(text, 30) + QStringLiteral(" ") + padLeft(amount, 7);
}

// The print time an item ticket shows, taken from the bytes received.
inline QString printTimeIn(const QByteArray& bytes) {
    const auto m = QRegularExpression(QStringLiteral("印單時間:(\\d\\d:\\d\\d:\\d\\d)")).match(fromBig5(bytes));
    return m.hasMatch() ? m.captured(1) : QString();
}

inline void expectBytes(const QByteArray& actual, const QByteArray& expected) {
    EXPECT_EQ(actual.toHex(' ').toStdString(), expected.toHex(' ').toStdString())
        << "actual:\n" << fromBig5(actual).toStdString() << "\nexpected:\n" << fromBig5(expected).toStdString();
}
