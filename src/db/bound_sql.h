#pragma once
#include <QString>
#include <QStringList>
#include <vector>

namespace tcpsrv {

// One value of a statement, as the SQL literal it stands for reads: a text, a whole number
// that fits 64 bits, any other number (kept as its literal), or NULL. `Sql` is no value: its
// text goes into the statement as it is (a date in a kind's own syntax, a function call).
struct SqlValue {
    enum class Type : quint8 { Text, Integer, Number, Null, Sql };

    // The value a literal stands for: a quoted text, a decimal number or NULL; anything else
    // is `Sql`.
    static SqlValue fromLiteral(const QString& literal);
    // A text as QuotStr() writes it: without its leading and trailing blanks.
    static SqlValue fromText(const QString& text);
    static SqlValue fromInteger(qint64 value) { return SqlValue{Type::Integer, QString(), value}; }

    // The literal the value is written as ('O''Neil', 12, 2.5, NULL; `Sql`: its text).
    QString literal() const;

    Type type = Type::Null;
    QString text;         // Text: the text itself; Number, Sql: the literal; Integer: its literal, if any
    qint64 integer = 0;   // Integer
};

// A statement whose values are kept apart from its text, each given as the SQL literal it
// would be written as ('text', 12.5, NULL) or as the value itself. A "?" marks each value in text(); a backend that
// binds values prepares that text once and runs it again with every new set of values, the
// others run inlined(), the text with the literals written in. A value that is not a plain
// literal (a date in a kind's own syntax, a function call) is written into the text itself.
class BoundSql {
public:
    BoundSql() = default;
    // A statement without separate values.
    BoundSql(QString text) : text_(std::move(text)) {}  // NOLINT: a plain text is a statement too

    BoundSql& append(QStringView text) {
        text_ += text;
        return *this;
    }
    BoundSql& bind(const QString& literal) { return bind(SqlValue::fromLiteral(literal)); }
    BoundSql& bind(SqlValue value);

    // The text with a "?" for every value, and the values in their order.
    const QString& text() const { return text_; }
    const std::vector<SqlValue>& values() const { return values_; }
    // The statement with every value's literal in place of its mark.
    QString inlined() const;
    // The text with every value's mark written as `prefix` and the value's number from 1
    // ("$1", "$2", ...), for a backend whose parameters are numbered.
    QString numberedMarks(QStringView prefix) const;

private:
    // The text with each mark replaced by what `writeValue(out, i)` appends for value i.
    template <typename WriteValue>
    QString replaceMarks(qsizetype extraSize, WriteValue writeValue) const;

    QString text_;
    std::vector<SqlValue> values_;
    std::vector<qsizetype> marks_;  // where each value's "?" stands in text_
};

// Whether `literal` is a value a statement may carry apart from its text: a quoted text, a
// decimal number or NULL.
bool isPlainLiteral(QStringView literal);
// The text a quoted plain literal stands for: without its quotes, every doubled quote single.
QString quotedText(const QString& literal);

}  // namespace tcpsrv
