/*
 * Builds statements whose values are kept apart from the text: each bound value leaves a "?" in
 * the text and its position in marks_, and the text can later be rendered with the literals
 * written in or with numbered parameters. Literals are sorted into text, whole number, other
 * number, NULL or raw SQL, and only the first four become separate values.
 */
#include "db/bound_sql.h"

#include "db/quoting.h"

namespace tcpsrv {

bool isPlainLiteral(QStringView literal) {
    if (literal.isEmpty()) return false;
    // Example: 'O''Neil' is accepted, 'a'b' is refused because its inner quote is not doubled, and
    // a lone ' fails the size check.
    if (literal.front() == u'\'') {
        // One quoted text: every quote inside it is doubled.
        if (literal.size() < 2 || literal.back() != u'\'') return false;
        const QStringView inner = literal.mid(1, literal.size() - 2);
        for (qsizetype at = 0; at < inner.size(); ++at)
            if (inner[at] == u'\'' && (++at == inner.size() || inner[at] != u'\'')) return false;
        return true;
    }
    // Exactly "NULL"; "null" falls through and fails as a number.
    if (literal == u"NULL") return true;
    qsizetype at = literal.front() == u'-' ? 1 : 0;
    qsizetype digits = 0, points = 0;
    for (; at < literal.size(); ++at) {
        const QChar c = literal[at];
        if (c.isDigit() && c.unicode() < 0x80) ++digits;
        else if (c == u'.') ++points;
        else return false;
    }
    // At least one ASCII digit, at most one point and an optional leading minus: "-.5" and "5."
    // pass, "-" and "1.2.3" do not.
    return digits > 0 && points <= 1;
}

// Expects a quoted plain literal; it drops the first and last character without checking them.
QString quotedText(const QString& literal) {
    return literal.sliced(1, literal.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
}

namespace {

// Whether a number's literal is a whole number that fits 64 bits, and which.
bool wholeNumberLiteral(const QString& literal, qint64* value) {
    bool whole = false;
    *value = literal.contains(u'.') ? 0 : literal.toLongLong(&whole);
    return whole;
}

}  // namespace

SqlValue SqlValue::fromLiteral(const QString& literal) {
    if (!isPlainLiteral(literal)) return SqlValue{Type::Sql, literal};
    if (literal.front() == u'\'') return SqlValue{Type::Text, quotedText(literal)};
    if (literal == u"NULL") return SqlValue{};
    qint64 integer = 0;
    // The literal is kept, so literal() writes back exactly what was given.
    if (wholeNumberLiteral(literal, &integer)) return SqlValue{Type::Integer, literal, integer};
    return SqlValue{Type::Number, literal};
}

SqlValue SqlValue::fromText(const QString& text) {
    const QStringView body = withoutBlanks(text);
    // `text` itself is kept when withoutBlanks removed nothing.
    return SqlValue{Type::Text, body.size() == text.size() ? text : body.toString()};
}

QString SqlValue::literal() const {
    switch (type) {
    case Type::Text: return quoted(text);
    // Empty text only when made by fromInteger.
    case Type::Integer: return text.isEmpty() ? QString::number(integer) : text;
    case Type::Null: return QStringLiteral("NULL");
    case Type::Number:
    case Type::Sql: break;
    }
    return text;
}

BoundSql& BoundSql::bind(SqlValue value) {
    // Raw SQL goes straight into the text with no mark and no entry in values_.
    if (value.type == SqlValue::Type::Sql) return append(value.text);
    // Only recorded positions are marks; a "?" that arrives through append() is left as it is.
    marks_.push_back(text_.size());
    values_.push_back(std::move(value));
    text_ += u'?';
    return *this;
}

template <typename WriteValue>
QString BoundSql::replaceMarks(qsizetype extraSize, WriteValue writeValue) const {
    // With no marks the text is returned unchanged.
    if (marks_.empty()) return text_;
    QString out;
    out.reserve(text_.size() + extraSize);
    qsizetype from = 0;
    for (std::size_t i = 0; i < marks_.size(); ++i) {
        out.append(QStringView(text_).mid(from, marks_[i] - from));
        writeValue(out, qsizetype(i));
        // Skips the "?" itself.
        from = marks_[i] + 1;
    }
    out.append(QStringView(text_).mid(from));
    return out;
}

QString BoundSql::inlined() const {
    qsizetype size = 0;
    // A reserve hint: each value's text plus two quote characters.
    for (const SqlValue& value : values_) size += value.text.size() + 2;
    return replaceMarks(size, [this](QString& out, qsizetype i) { out += values_[size_t(i)].literal(); });
}

QString BoundSql::numberedMarks(QStringView prefix) const {
    // Example: "a=? AND b=?" with prefix "$" gives "a=$1 AND b=$2"; the size estimate allows two
    // digits per number.
    return replaceMarks(qsizetype(values_.size()) * (prefix.size() + 2), [prefix](QString& out, qsizetype i) {
        out += prefix;
        out += QString::number(i + 1);
    });
}

}  // namespace tcpsrv
