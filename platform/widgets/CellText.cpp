#include "platform/widgets/CellText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <vector>

namespace {

// Qt reports the bounds of a text in fractions of a pixel; less than this over is no cut.
constexpr qreal kTolerance = 0.01;

// A wrapped line still counts as shown when no more than the room under its baseline is cut
// off: a grid row of n lines is a pixel short of n full lines.
qreal belowBaseline(const QPainter &painter) {
    return QFontMetricsF(painter.font(), painter.device()).descent();
}

bool isCut(const QPainter &painter, const QRectF &rect, int flags, const QRectF &drawn) {
    if (drawn.width() > rect.width() + kTolerance)
        return true;
    // A single line taller than its cell cannot be helped by shortening it.
    return (flags & Qt::TextWordWrap) && drawn.height() > rect.height() + kTolerance &&
           drawn.height() > rect.height() + belowBaseline(painter) + kTolerance;
}

// A single line reads line breaks as blanks, as the painter does.
QString asOneLine(QString text) {
    for (QChar &c : text) {
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator)
            c = u' ';
    }
    return text;
}

}  // namespace

QString ElidedCellText(const QString &text, const QFont &font, QPaintDevice *device,
                       const QRectF &rect, int flags, bool *shortened) {
    const QFontMetricsF metrics(font, device);
    if (!(flags & Qt::TextWordWrap)) {
        QString line = asOneLine(text);
        QString result = metrics.elidedText(line, Qt::ElideRight, rect.width());
        if (shortened)
            *shortened = result != line;
        return result;
    }

    // The lines that fit whole, then the rest of the text shortened on the last of them.
    QString paragraph = text;
    paragraph.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(paragraph, font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    std::vector<int> starts;
    qreal top = 0;
    bool dropped = false;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(rect.width());
        if (!starts.empty() &&
            top + line.height() - metrics.descent() > rect.height() + kTolerance) {
            dropped = true;
            break;
        }
        starts.push_back(line.textStart());
        top += line.height() + metrics.leading();
    }
    layout.endLayout();

    QString result;
    for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
        QString line = paragraph.mid(starts[i], starts[i + 1] - starts[i]);
        while (line.endsWith(QChar::LineSeparator))
            line.chop(1);
        result += line;
        result += u'\n';
    }
    const int last = starts.empty() ? 0 : starts.back();
    const QString rest = asOneLine(paragraph.mid(last));
    const QString elided = metrics.elidedText(rest, Qt::ElideRight, rect.width());
    // A long word broken inside the cell loses nothing.
    if (shortened)
        *shortened = dropped || elided != rest;
    result += elided;
    return result;
}

bool DrawCellText(QPainter &painter, const QRectF &rect, int flags, const QString &text) {
    // Most texts fit: they are drawn once, and the bounds the painter reports anyway tell
    // whether they did. Only a cut text is laid out again, over its own background.
    QRectF drawn;
    painter.drawText(rect, flags, text, &drawn);
    if (!isCut(painter, rect, flags, drawn))
        return false;
    bool shortened = false;
    const QString shown =
        ElidedCellText(text, painter.font(), painter.device(), rect, flags, &shortened);
    painter.fillRect(rect, painter.brush());
    painter.drawText(rect, flags, shown);
    return shortened;
}
