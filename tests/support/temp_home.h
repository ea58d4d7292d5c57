#pragma once
#include <QString>
#include <QTemporaryDir>

// A fresh program folder for one test: INI file, logs, settings store.
class TempHome {
public:
    TempHome();
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }
    QString iniPath() const { return file(QStringLiteral("tcpsrv.INI")); }
    QString settingsPath() const { return file(QStringLiteral("settings.ini")); }
    // Appends "[section]\r\nkey=value" lines in Big5 (plain private-profile form).
    void setIni(const QString& section, const QString& key, const QString& value);
    void writeFile(const QString& name, const QByteArray& bytes) const;
    QByteArray readFile(const QString& name) const;
    // Text of a Big5 file (logs), decoded.
    QString readText(const QString& name) const;
    // Waits until the Big5 file holds text (tickets are delivered after the reply).
    bool waitForText(const QString& name, const QString& text, int waitMs = 10000) const;

private:
    QTemporaryDir dir_;
};

QByteArray toBig5(const QString& text);
QString fromBig5(const QByteArray& bytes);
