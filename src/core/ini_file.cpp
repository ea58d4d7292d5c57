#include "core/ini_file.h"

#include "core/file_utils.h"

#include <QFile>
#include <algorithm>
#include <QSaveFile>
#include <mutex>
#include <optional>
#include <vector>

#include "core/text_codec.h"

namespace tcpsrv {
namespace {

// The private-profile reader hands back at most 255 characters of a value.
constexpr qsizetype kMaxValueChars = 255;

// One line of the file: its bytes as they are (terminator included), and what it means.
struct IniLine {
    enum class Kind { Other, Section, Key };
    QByteArray raw;
    Kind kind = Kind::Other;
    QString name;   // section name or key name, trimmed, as written in the file
    QString value;  // key value, trimmed
};

IniLine parseLine(QByteArray raw) {
    IniLine line;
    QByteArrayView body(raw);
    while (!body.isEmpty() && (body.back() == '\n' || body.back() == '\r')) body.chop(1);
    const QString text = decodeBig5(body).trimmed();
    line.raw = std::move(raw);
    if (text.isEmpty() || text.startsWith(QLatin1Char(';'))) return line;
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        line.kind = IniLine::Kind::Section;
        line.name = text.mid(1, close < 0 ? -1 : close - 1).trimmed();
        return line;
    }
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    line.kind = IniLine::Kind::Key;
    line.name = text.left(eq).trimmed();  // the whole line when there is no "="
    if (eq >= 0) line.value = text.mid(eq + 1).trimmed();
    return line;
}

// Big5 trail bytes never take the values of CR or LF, so the bytes split safely.
std::vector<IniLine> readLines(const QString& file) {
    std::vector<IniLine> lines;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return lines;
    const QByteArray bytes = f.readAll();
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        end = end < 0 ? bytes.size() : end + 1;
        lines.push_back(parseLine(bytes.mid(start, end - start)));
        start = end;
    }
    return lines;
}

// The private-profile reader drops a pair of matching single or double quotes that
// enclose the whole value: Name="My Shop " reads as My Shop and a space.
QString withoutQuotes(const QString& value) {
    if (value.size() < 2) return value;
    const QChar first = value.front();
    if ((first != QLatin1Char('"') && first != QLatin1Char('\'')) || value.back() != first) return value;
    return value.mid(1, value.size() - 2);
}

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Where a section's lines are: its header line and one past its last line.
struct SectionRange { size_t header; size_t end; };

std::optional<SectionRange> findSection(const std::vector<IniLine>& lines, const QString& section) {
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind != IniLine::Kind::Section || !sameName(lines[i].name, section)) continue;
        size_t end = i + 1;
        while (end < lines.size() && lines[end].kind != IniLine::Kind::Section) ++end;
        return SectionRange{i, end};
    }
    return std::nullopt;
}

std::optional<size_t> findKey(const std::vector<IniLine>& lines, SectionRange range, const QString& key) {
    for (size_t i = range.header + 1; i < range.end; ++i)
        if (lines[i].kind == IniLine::Kind::Key && sameName(lines[i].name, key)) return i;
    return std::nullopt;
}

QByteArray lineBytes(const QString& text) { return encodeBig5(text) + "\r\n"; }

// A value is one line of the file: line breaks inside it would start new keys.
QString singleLine(QString value) {
    value.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return value;
}

// Readers need no lock: a write replaces the whole file at once.
std::mutex& writeMutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace

QString ReadINI(const QString& file, const QString& section, const QString& key) {
    const std::vector<IniLine> lines = readLines(file);
    const auto range = findSection(lines, section);
    if (!range) return QString();
    const auto at = findKey(lines, *range, key);
    return at ? withoutQuotes(lines[*at].value).left(kMaxValueChars) : QString();
}

void WriteINI(const QString& file, const QString& section, const QString& key, const QString& value) {
    std::lock_guard lock(writeMutex());
    std::vector<IniLine> lines = readLines(file);
    const QString newValue = singleLine(value);

    if (!lines.empty() && !lines.back().raw.endsWith('\n')) lines.back().raw += "\r\n";

    if (const auto range = findSection(lines, section)) {
        if (const auto at = findKey(lines, *range, key)) {
            lines[*at].raw = lineBytes(lines[*at].name + QLatin1Char('=') + newValue);
        } else {
            // After the section's last written line, so blank lines before the next section stay.
            size_t insertAt = range->end;
            while (insertAt > range->header + 1 && lines[insertAt - 1].raw.trimmed().isEmpty()) --insertAt;
            IniLine added;
            added.raw = lineBytes(key + QLatin1Char('=') + newValue);
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), std::move(added));
        }
    } else {
        IniLine header, added;
        header.raw = lineBytes(QLatin1Char('[') + section + QLatin1Char(']'));
        added.raw = lineBytes(key + QLatin1Char('=') + newValue);
        lines.push_back(std::move(header));
        lines.push_back(std::move(added));
    }

    createOwnerOnlyFile(file);  // the INI file holds connection strings; the rewrite keeps its mode
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) return;
    for (const IniLine& line : lines) out.write(line.raw);
    out.commit();
}

QList<QPair<QString, QString>> ReadINISection(const QString& file, const QString& section) {
    QList<QPair<QString, QString>> pairs;
    const std::vector<IniLine> lines = readLines(file);
    const std::optional<SectionRange> range = findSection(lines, section);
    if (!range) return pairs;
    for (size_t i = range->header + 1; i < range->end; ++i) {
        const IniLine& line = lines[i];
        if (line.kind != IniLine::Kind::Key || line.name.isEmpty()) continue;
        const bool repeated = std::any_of(pairs.cbegin(), pairs.cend(), [&](const auto& p) { return sameName(p.first, line.name); });
        if (!repeated) pairs.append({line.name, withoutQuotes(line.value).left(kMaxValueChars)});
    }
    return pairs;
}

}  // namespace tcpsrv
