#include "platform/chart/CategoryLabels.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace {

// Room kept free between the labels of neighbouring categories.
constexpr double kLabelGap = 4;

// `label` broken into lines of `width`, or an empty list when it needs more than two.
QStringList linesOf(const QString &label, const QFont &font, double width) {
    QTextLayout layout(label, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (lines.size() == 2 || line.naturalTextWidth() > width)
            return {};
        lines.append(label.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

// `label` on at most two lines no wider than `width`, the lines as even as they come ("生成" over
// "估值表", not "生成估值" over "表"); an empty text when it needs more.
QString twoLines(const QString &label, const QFont &font, double width) {
    QStringList best = linesOf(label, font, width);
    if (best.size() < 2)
        return best.join(u'\n');
    // The narrowest width that still takes two lines.
    double low = 0;
    double high = width;
    for (int i = 0; i < 8; ++i) {
        const double middle = (low + high) / 2;
        const QStringList lines = linesOf(label, font, middle);
        if (lines.isEmpty()) {
            low = middle;
        } else {
            high = middle;
            best = lines;
        }
    }
    return best.join(u'\n');
}

}  // namespace

TCategoryLabelLayout LayOutCategoryLabels(const QStringList &labels, const QFont &font,
                                          double slotWidth, double maxTurnedLength) {
    const QFontMetricsF metrics(font);
    const double room = slotWidth - kLabelGap;
    TCategoryLabelLayout result;
    result.texts.reserve(labels.size());

    double widest = 0;
    for (const QString &label : labels)
        widest = std::max(widest, metrics.horizontalAdvance(label));
    if (widest <= room) {
        result.texts = labels;
        result.band = metrics.height();
        return result;
    }

    result.fit = TLabelFit::lfTwoLines;
    for (const QString &label : labels) {
        const QString wrapped = twoLines(label, font, room);
        if (wrapped.isEmpty() && !label.isEmpty()) {
            result.texts.clear();
            break;
        }
        result.texts.append(wrapped);
    }
    if (!result.texts.isEmpty() || labels.isEmpty()) {
        const bool any = std::any_of(result.texts.begin(), result.texts.end(),
                                     [](const QString &t) { return t.contains(u'\n'); });
        result.band = metrics.lineSpacing() * (any ? 2 : 1);
        return result;
    }

    result.fit = TLabelFit::lfTurned;
    const double length = std::max(0.0, std::min(widest, maxTurnedLength));
    for (const QString &label : labels)
        result.texts.append(metrics.elidedText(label, Qt::ElideRight, length));
    double longest = 0;
    for (const QString &text : result.texts)
        longest = std::max(longest, metrics.horizontalAdvance(text));
    result.band = longest;
    const double across = metrics.height() + kLabelGap / 2;
    if (slotWidth < across)
        result.every = static_cast<int>(std::ceil(across / std::max(slotWidth, 1.0)));
    return result;
}

TCategoryLabelItem::TCategoryLabelItem(QGraphicsItem *parent) : QGraphicsItem(parent) {}

void TCategoryLabelItem::setLabel(const QString &text, const QFont &font, const QColor &color,
                                  bool turned) {
    prepareGeometryChange();
    m_text = text;
    m_font = font;
    m_color = color;
    m_turned = turned;
    const QFontMetricsF metrics(font);
    double width = 0;
    int lines = 0;
    for (const QString &line : text.split(u'\n')) {
        width = std::max(width, metrics.horizontalAdvance(line));
        ++lines;
    }
    const double height = metrics.height() + (lines - 1) * metrics.lineSpacing();
    m_rect = QRectF(-std::ceil(width) / 2, 0, std::ceil(width), std::ceil(height));
    // Turned labels read upwards and end at the axis.
    setRotation(turned ? -90 : 0);
    update();
}

void TCategoryLabelItem::place(double x, double top) {
    if (m_turned) {
        // Turned, the text's right end is at the top and its height runs across the slot.
        setPos(x - m_rect.height() / 2, top - m_rect.left());
    } else {
        setPos(x, top);
    }
}

void TCategoryLabelItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) {
    painter->setFont(m_font);
    painter->setPen(m_color);
    painter->drawText(m_rect, Qt::AlignHCenter | Qt::AlignTop, m_text);
}
