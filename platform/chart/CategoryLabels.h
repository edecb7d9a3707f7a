#pragma once

#include <QFont>
#include <QGraphicsItem>
#include <QString>
#include <QStringList>

// How the labels under the bars of a category axis are set when their slots get narrow: each
// on one line while every label fits its slot; else each on at most two lines; else turned to
// read upwards, shortened with "…" to the height the chart can give them.
enum class TLabelFit { lfOneLine, lfTwoLines, lfTurned };

struct TCategoryLabelLayout {
    TLabelFit fit = TLabelFit::lfOneLine;
    QStringList texts;  // per category, as drawn: a line break between wrapped lines
    // Only every n-th label is shown when even turned labels are wider than a slot.
    int every = 1;
    double band = 0;  // height the labels take under the axis
};

// `slotWidth` is the width of one category, `maxTurnedLength` the longest a turned label may be.
TCategoryLabelLayout LayOutCategoryLabels(const QStringList &labels, const QFont &font,
                                          double slotWidth, double maxTurnedLength);

// One label of a category axis, centred on its category at the top of the label band. Drawn as
// plain text: labels come from the data.
class TCategoryLabelItem : public QGraphicsItem {
public:
    explicit TCategoryLabelItem(QGraphicsItem *parent);

    void setLabel(const QString &text, const QFont &font, const QColor &color, bool turned);
    // Puts the label under the category centred at `x`, its top at `top`.
    void place(double x, double top);
    QString text() const { return m_text; }

    QRectF boundingRect() const override { return m_rect; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    QString m_text;
    QFont m_font;
    QColor m_color;
    QRectF m_rect;  // the text's, unturned, centred on the item's origin horizontally
    bool m_turned = false;
};
