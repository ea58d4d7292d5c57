#include "ui/status_line.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace tcpsrv {

StatusLine::StatusLine(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

void StatusLine::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    setToolTip(text);
    update();
}

void StatusLine::setFloodPercent(int percent) {
    percent = std::clamp(percent, 0, 100);
    if (percent == percent_) return;
    percent_ = percent;
    update();
}

QSize StatusLine::sizeHint() const { return {400, fontMetrics().height() + 10}; }

void StatusLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect area = rect().adjusted(0, 0, -1, -1);
    painter.fillRect(area, palette().base());
    if (percent_ > 0) {
        QRect fill = area;
        fill.setWidth(area.width() * percent_ / 100);
        painter.fillRect(fill, palette().highlight());
    }
    painter.setPen(palette().mid().color());
    painter.drawRect(area);
    painter.setPen(percent_ >= 50 ? palette().highlightedText().color() : palette().text().color());
    painter.drawText(area.adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft,
                     fontMetrics().elidedText(text_, Qt::ElideRight, area.width() - 12));
}

void StatusLine::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit clicked();
    QWidget::mousePressEvent(event);
}

}  // namespace tcpsrv
