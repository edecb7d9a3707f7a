/*
 * Shortens the text to the available width each time the label is painted, and puts the full text
 * in a tooltip when it is too wide. Painting and the tooltip test use the same text rectangle and
 * font metrics, so they measure alike.
 */
#include "platform/widgets/ElidedLabel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QTextDocument>
#include <QToolTip>

TElidedLabel::TElidedLabel(QWidget *parent) : QLabel(parent) {}

// contentsRect() leaves out the frame but not the label's margin: 100 pixels of contents with a
// margin of 4 leave 92 for text.
QRect TElidedLabel::textArea() const {
    const int m = margin();
    return contentsRect().adjusted(m, m, -m, -m);
}

bool TElidedLabel::Elided() const {
    return fontMetrics().horizontalAdvance(text()) > textArea().width();
}

bool TElidedLabel::event(QEvent *event) {
    // A tooltip set on the widget wins and is left to the base class.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        const auto *help = static_cast<QHelpEvent *>(event);
        if (Elided()) {
            QToolTip::showText(help->globalPos(), text(), this);
            return true;
        }
    }
    return QLabel::event(event);
}

void TElidedLabel::paintEvent(QPaintEvent *event) {
    // Pictures, rich text and the like are drawn as a label draws them; they are not shortened.
    const bool rich = textFormat() == Qt::RichText ||
                      (textFormat() == Qt::AutoText && Qt::mightBeRichText(text()));
    if (!pixmap().isNull() || rich || wordWrap()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    const QRect area = textArea();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    style()->drawItemText(&painter, area, static_cast<int>(align.toInt()), palette(), isEnabled(),
                          shown, foregroundRole());
}
