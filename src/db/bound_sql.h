#pragma once
#include <QString>
#include <QStringList>
#include <vector>

namespace tcpsrv {

// A statement whose values are kept apart from its text, each given as the SQL literal it
// would be written as ('text', 12.5, NULL). A "?" marks each value in text(); a backend that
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
    BoundSql& bind(const QString& literal);

    // The text with a "?" for every value, and the values' literals in their order.
    const QString& text() const { return text_; }
    const QStringList& values() const { return values_; }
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
    QStringList values_;
    std::vector<qsizetype> marks_;  // where each value's "?" stands in text_
};

// Whether `literal` is a value a statement may carry apart from its text: a quoted text, a
// decimal number or NULL.
bool isPlainLiteral(QStringView literal);
// The text a quoted plain literal stands for: without its quotes, every doubled quote single.
QString quotedText(const QString& literal);

}  // namespace tcpsrv
