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

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

bool isUtf8(IniEncoding encoding) { return encoding != IniEncoding::Big5; }

QString decodeLine(QByteArrayView bytes, IniEncoding encoding) {
    return isUtf8(encoding) ? QString::fromUtf8(bytes) : decodeBig5(bytes);
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF. `multiByte` tells
// whether any sequence longer than one byte was seen.
bool validUtf8(QByteArrayView bytes, bool* multiByte) {
    *multiByte = false;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int length = 0;
        unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
        if (c >= 0xC2 && c <= 0xDF) length = 2;
        else if (c == 0xE0) length = 3, low = 0xA0;
        else if (c >= 0xE1 && c <= 0xEC) length = 3;
        else if (c == 0xED) length = 3, high = 0x9F;
        else if (c >= 0xEE && c <= 0xEF) length = 3;
        else if (c == 0xF0) length = 4, low = 0x90;
        else if (c >= 0xF1 && c <= 0xF3) length = 4;
        else if (c == 0xF4) length = 4, high = 0x8F;
        else return false;
        if (i + length > n || p[i + 1] < low || p[i + 1] > high) return false;
        for (int k = 2; k < length; ++k)
            if (p[i + k] < 0x80 || p[i + k] > 0xBF) return false;
        *multiByte = true;
        i += length;
    }
    return true;
}

IniLine parseLine(QByteArray raw, IniEncoding encoding) {
    IniLine line;
    QByteArrayView body(raw);
    while (!body.isEmpty() && (body.back() == '\n' || body.back() == '\r')) body.chop(1);
    const QString text = decodeLine(body, encoding).trimmed();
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

// The lines of a file and the encoding they are in; a byte-order mark is not part of the
// first line.
struct IniText {
    std::vector<IniLine> lines;
    IniEncoding encoding = IniEncoding::Big5;
};

// Neither Big5 trail bytes nor UTF-8 continuation bytes take the values of CR or LF, so the
// bytes split safely.
IniText readLines(const QString& file) {
    IniText text;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return text;
    const QByteArray bytes = f.readAll();
    text.encoding = detectIniEncoding(bytes);
    qsizetype start = text.encoding == IniEncoding::Utf8WithBom ? kUtf8Bom.size() : 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        end = end < 0 ? bytes.size() : end + 1;
        text.lines.push_back(parseLine(bytes.mid(start, end - start), text.encoding));
        start = end;
    }
    return text;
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

QByteArray lineBytes(const QString& text, IniEncoding encoding) {
    return (isUtf8(encoding) ? text.toUtf8() : encodeBig5(text)) + "\r\n";
}

// A value is one line of the file: line breaks inside it would start new keys.
QString singleLine(QString value) {
    value.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return value;
}

// Readers need no lock: a write replaces the whole file at once.
// Pairs of the standard Big5 table only (lead A1-F9, trail 40-7E or A1-FE): the code page's
// user-defined areas would take almost any byte pair.
bool standardBig5(QByteArrayView bytes) {
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) continue;
        if (lead < 0xA1 || lead > 0xF9 || ++i == bytes.size()) return false;
        const auto trail = static_cast<unsigned char>(bytes[i]);
        if (!((trail >= 0x40 && trail <= 0x7E) || (trail >= 0xA1 && trail <= 0xFE))) return false;
    }
    return true;
}

std::mutex& writeMutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace

IniEncoding detectIniEncoding(QByteArrayView bytes) {
    if (bytes.startsWith(kUtf8Bom)) return IniEncoding::Utf8WithBom;
    bool multiByte = false;
    if (!validUtf8(bytes, &multiByte) || !multiByte) return IniEncoding::Big5;
    // Text that both encodings read whole stays Big5, the encoding the server writes: some
    // Big5 pairs are valid UTF-8 by accident, while UTF-8 Chinese text almost never reads as Big5.
    return standardBig5(bytes) ? IniEncoding::Big5 : IniEncoding::Utf8;
}

IniEncoding iniFileEncoding(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? detectIniEncoding(f.readAll()) : IniEncoding::Big5;
}

QString ReadINI(const QString& file, const QString& section, const QString& key) {
    const std::vector<IniLine> lines = readLines(file).lines;
    const auto range = findSection(lines, section);
    if (!range) return QString();
    const auto at = findKey(lines, *range, key);
    return at ? withoutQuotes(lines[*at].value).left(kMaxValueChars) : QString();
}

void WriteINI(const QString& file, const QString& section, const QString& key, const QString& value) {
    std::lock_guard lock(writeMutex());
    IniText text = readLines(file);
    std::vector<IniLine>& lines = text.lines;
    const IniEncoding encoding = text.encoding;
    const QString newValue = singleLine(value);

    if (!lines.empty() && !lines.back().raw.endsWith('\n')) lines.back().raw += "\r\n";

    if (const auto range = findSection(lines, section)) {
        if (const auto at = findKey(lines, *range, key)) {
            lines[*at].raw = lineBytes(lines[*at].name + QLatin1Char('=') + newValue, encoding);
        } else {
            // After the section's last written line, so blank lines before the next section stay.
            size_t insertAt = range->end;
            while (insertAt > range->header + 1 && lines[insertAt - 1].raw.trimmed().isEmpty()) --insertAt;
            IniLine added;
            added.raw = lineBytes(key + QLatin1Char('=') + newValue, encoding);
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), std::move(added));
        }
    } else {
        IniLine header, added;
        header.raw = lineBytes(QLatin1Char('[') + section + QLatin1Char(']'), encoding);
        added.raw = lineBytes(key + QLatin1Char('=') + newValue, encoding);
        lines.push_back(std::move(header));
        lines.push_back(std::move(added));
    }

    createOwnerOnlyFile(file);  // the INI file holds connection strings; the rewrite keeps its mode
    QByteArray bytes;
    for (const IniLine& line : lines) bytes += line.raw;
    // A UTF-8 file whose new text would read as Big5 gets the byte-order mark, so it keeps
    // being read as what it is.
    if (encoding == IniEncoding::Utf8WithBom || (encoding == IniEncoding::Utf8 && detectIniEncoding(bytes) != IniEncoding::Utf8))
        bytes.prepend(kUtf8Bom);
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) return;
    out.write(bytes);
    out.commit();
}

QList<QPair<QString, QString>> ReadINISection(const QString& file, const QString& section) {
    QList<QPair<QString, QString>> pairs;
    const std::vector<IniLine> lines = readLines(file).lines;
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
