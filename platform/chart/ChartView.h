#pragma once

#include <QChartView>
#include <QMouseEvent>
#include <QPainter>

#include "platform/chart/Chart.h"

// The chart's plot. It remembers the last press, because Qt Charts reports a bar click by index
// only, and draws the focus mark over the bars.
class TChartView : public QChartView {
public:
    TChartView(QChart *chart, TChart *owner) : QChartView(chart, owner), m_owner(owner) {
        setObjectName(QStringLiteral("Plot"));
        setFrameShape(QFrame::NoFrame);
        setRenderHint(QPainter::Antialiasing);
        // The chart takes the focus for its bars; a click on the plot gives it to the chart.
        setFocusPolicy(Qt::NoFocus);
    }

    Qt::MouseButton lastButton = Qt::NoButton;
    Qt::KeyboardModifiers lastModifiers;
    QPoint lastPos;  // viewport coordinates

protected:
    void mousePressEvent(QMouseEvent *event) override {
        lastButton = event->button();
        lastModifiers = event->modifiers();
        lastPos = event->position().toPoint();
        QChartView::mousePressEvent(event);
    }

    void drawForeground(QPainter *painter, const QRectF &rect) override {
        QChartView::drawForeground(painter, rect);
        const QRectF mark = m_owner->focusMarkInScene();
        if (mark.isEmpty())
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setBrush(Qt::NoBrush);
        // Black and white dashes show on any bar colour.
        painter->setPen(QPen(Qt::white, 2));
        painter->drawRect(mark);
        painter->setPen(QPen(Qt::black, 2, Qt::DashLine));
        painter->drawRect(mark);
        painter->restore();
    }

private:
    TChart *m_owner;  // Not owned: the parent.
};
