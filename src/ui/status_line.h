#pragma once
#include <QWidget>

namespace tcpsrv {

// The console's status line: one line of text with a progress fill (the flood bar)
// behind it. A click asks for the text to be cleared.
class StatusLine : public QWidget {
    Q_OBJECT
public:
    explicit StatusLine(QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    int floodPercent() const { return percent_; }
    void setFloodPercent(int percent);

    QSize sizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString text_;
    int percent_ = 0;
};

}  // namespace tcpsrv
