#pragma once
#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace tcpsrv {

// Reads an export file (Big5) one line at a time without holding more than that line.
// A line break inside a quoted text literal belongs to the value: the line goes on to the
// next one with the break kept as it is in the file.
class DataFileLines {
public:
    // A line longer than this can only come from a quote that is never closed.
    static constexpr qint64 kMaxLineBytes = 4 * 1024 * 1024;
    // Lines are read in pieces of at most this size (a longer line takes several).
    static constexpr qint64 kPieceBytes = 64 * 1024;

    explicit DataFileLines(QIODevice& file) : file_(file) { piece_.resize(kPieceBytes); }

    // The next line without its line break. False at the end of the file, or when the file
    // cannot be read or a quote stays open too long (`error` tells which; empty at the end).
    bool next(QString* line, QString* error);
    // The file line number where the last line returned began (from 1).
    qint64 lineNumber() const { return lineNumber_; }

private:
    QIODevice& file_;
    QByteArray piece_;  // read buffers kept from line to line
    QByteArray bytes_;
    qint64 linesRead_ = 0;
    qint64 lineNumber_ = 0;
};

}  // namespace tcpsrv
