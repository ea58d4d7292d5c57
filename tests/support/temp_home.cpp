/*
 * Gives each test a temporary program folder and reads and writes its files as raw bytes or Big5
 * text. setIni edits tcpsrv.INI as a list of CRLF lines. It finds the last header that matches the
 * section and replaces every matching key in that block, or inserts the key at the block's end.
 * When no header matches, it appends a new section.
 */
#include "temp_home.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QMap>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>

QByteArray toBig5(const QString& text) {
    QStringEncoder enc("Big5");
    return enc.encode(text);
}

QString fromBig5(const QByteArray& bytes) {
    QStringDecoder dec("Big5");
    return dec.decode(bytes);
}

// The folder is deleted with the object unless TCPSRV_KEEP_TEST_HOME is set.
TempHome::TempHome() { dir_.setAutoRemove(qEnvironmentVariableIsEmpty("TCPSRV_KEEP_TEST_HOME")); }

void TempHome::setIni(const QString& section, const QString& key, const QString& value) {
    // Rewrites the file keeping one section block per name; simple enough for fixtures.
    QString text = readText(QStringLiteral("tcpsrv.INI"));
    // A missing file gives an empty text and no lines. Splitting a file that ends in CRLF leaves
    // an empty last element, which the next line removes, so rewrites do not pile up blank lines.
    QStringList lines = text.isEmpty() ? QStringList() : text.split(QStringLiteral("\r\n"));
    while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    int sectionLine = -1;
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].trimmed().compare(QLatin1Char('[') + section + QLatin1Char(']'), Qt::CaseInsensitive) == 0)
            sectionLine = i;
    if (sectionLine < 0) {
        lines << QLatin1Char('[') + section + QLatin1Char(']') << key + QLatin1Char('=') + value;
    } else {
        int end = sectionLine + 1;
        bool replaced = false;
        // A block ends at the next line that starts with '['. Keys compare on the text before the
        // first '=', trimmed and case-insensitive, so " portno =5" matches PORTNO and becomes
        // "PORTNO=value".
        for (; end < lines.size() && !lines[end].startsWith(QLatin1Char('[')); ++end) {
            if (lines[end].section(QLatin1Char('='), 0, 0).trimmed().compare(key, Qt::CaseInsensitive) == 0) {
                lines[end] = key + QLatin1Char('=') + value;
                replaced = true;
            }
        }
        // The new key goes before the next header, or after the last line.
        if (!replaced) lines.insert(end, key + QLatin1Char('=') + value);
    }
    writeFile(QStringLiteral("tcpsrv.INI"), toBig5(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
}

void TempHome::writeFile(const QString& name, const QByteArray& bytes) const {
    QFile f(file(name));
    // Truncate keeps shorter content from leaving the old tail behind. When open fails, nothing is
    // written and nothing is reported.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
}

QByteArray TempHome::readFile(const QString& name) const {
    QFile f(file(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString TempHome::readText(const QString& name) const { return fromBig5(readFile(name)); }

bool TempHome::waitForText(const QString& name, const QString& text, int waitMs) const {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < waitMs) {
        if (readText(name).contains(text)) return true;
        // The whole file is read again and decoded on every 20 ms poll.
        QThread::msleep(20);
    }
    return false;
}
