/*
 * Shows a frame's load state in its title bar: a turning busy mark and a text with the last good
 * load, a failure or a note. Each loadStarted must be matched by one ending call, because a
 * counter keeps the mark turning while loads overlap. loadSucceeded, loadFailed and setNote go
 * through compose, which builds a long and a short text, and place, which fits the widget between
 * title and right neighbour. The event filter repeats place when the bar or either of them moves,
 * resizes or changes font.
 */
#include "progress/FrameLoadStatus.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <algorithm>

#include "platform/data/OleDate.h"

namespace {

constexpr int kGap = 12;         // from the title's text and from the right neighbour
constexpr int kMarkSize = 12;    // the busy mark's circle
constexpr int kSpinStepMs = 80;  // one step of the busy mark's turn
const QColor kFailedColor(0xC0, 0x00, 0x00);

}  // namespace

TFrameLoadStatus::TFrameLoadStatus(QWidget *titleBar, QLabel *title, QWidget *rightNeighbour)
    : QWidget(titleBar),
      m_title(title),
      m_rightNeighbour(rightNeighbour),
      m_spin(new QTimer(this)) {
    setObjectName(QStringLiteral("LoadStatus"));
    m_spin->setInterval(kSpinStepMs);
    connect(m_spin, &QTimer::timeout, this, [this] {
        // Twelve steps of 30 degrees at 80 ms make one turn in 960 ms.
        m_angle = (m_angle + 30) % 360;
        update();
    });
    titleBar->installEventFilter(this);
    if (m_title)
        m_title->installEventFilter(this);
    if (m_rightNeighbour)
        m_rightNeighbour->installEventFilter(this);
    place();
    show();
}

TFrameLoadStatus::~TFrameLoadStatus() = default;

void TFrameLoadStatus::loadStarted() {
    // Two overlapping loads count 1, 2, 1, 0: the first starts the timer and the last stops it. A
    // text from an earlier load stays readable beside the mark.
    if (m_running++ == 0) {
        m_spin->start();
        if (m_text.isEmpty())
            m_text = QStringLiteral("正在加载…");
    }
    place();
    // Timed and clicked loads hold the user-interface thread: paint the mark before they start.
    repaint();
}

// loadSucceeded and loadFailed call this themselves; calling it in addition would count one load
// twice and stop the mark while another load still runs.
void TFrameLoadStatus::loadEnded() {
    m_running = std::max(m_running - 1, 0);
    if (m_running == 0)
        m_spin->stop();
    place();
}

void TFrameLoadStatus::loadSucceeded(double businessDate, const QDateTime &at) {
    loadEnded();
    m_failed = false;
    const std::string day = formatOleDate(businessDate).value_or(std::string());
    const QString time = at.toString(QStringLiteral("HH:mm:ss"));
    m_loaded = QStringLiteral("业务日期 %1 · 更新于 %2").arg(QString::fromStdString(day), time);
    // A narrow frame drops the words; the tooltip keeps the whole text.
    m_loadedShort = QStringLiteral("%1 · %2").arg(QString::fromStdString(day), time);
    compose();
    setToolTip(m_text);
}

void TFrameLoadStatus::loadFailed(const QString &error) {
    loadEnded();
    // m_loaded is kept, so the time of the last good load stays visible in front of the failure
    // word.
    m_failed = true;
    compose();
    setToolTip(error.isEmpty() ? QStringLiteral("加载失败，原因不明") : error);
}

void TFrameLoadStatus::setNote(const QString &note) {
    m_note = note;
    if (m_loaded.isEmpty() && !m_failed)
        return;  // before the first load the busy text stands alone
    compose();
    // After a failure the tooltip holds the reason, which a new note must not overwrite.
    if (!m_failed)
        setToolTip(m_text);
}

void TFrameLoadStatus::compose() {
    const QString failed = QStringLiteral("加载失败");
    m_text = m_loaded;
    m_shortText = m_loadedShort;
    if (m_failed) {
        m_text = m_text.isEmpty() ? failed : m_text + QStringLiteral(" · ") + failed;
        // Left empty when no load has succeeded yet; paintEvent then falls back to m_text.
        m_shortText =
            m_shortText.isEmpty() ? QString() : m_shortText + QStringLiteral(" · ") + failed;
    } else if (!m_note.isEmpty()) {
        m_text += QStringLiteral(" · ") + m_note;
        m_shortText += QStringLiteral(" · ") + m_note;
    }
    place();
    update();
}

int TFrameLoadStatus::textLeft() const {
    // 18 pixels while busy: the mark's 12 and a gap of 6.
    return busy() ? kMarkSize + 6 : 0;
}

QSize TFrameLoadStatus::sizeHint() const {
    // A few pixels spare: advances are rounded, and elision must not cut a text that fits.
    return {textLeft() + fontMetrics().horizontalAdvance(m_text) + 4, 24};
}

// x() is relative to the parent, so title and neighbour must be children of the bar for these sums
// to hold. A title at 10 with 80 pixels of text in a 200-pixel label gives left = 102; a neighbour
// at 300 gives right = 288, so at most 186 pixels remain.
void TFrameLoadStatus::place() {
    QWidget *bar = parentWidget();
    if (!bar)
        return;
    int left = kGap;
    if (m_title) {
        const int textWidth = m_title->fontMetrics().horizontalAdvance(m_title->text());
        left = m_title->x() + std::min(textWidth, m_title->width()) + kGap;
    }
    int right = bar->width();
    // A neighbour that does not lie right of the title's text is ignored, and the bar's end is the
    // limit.
    if (m_rightNeighbour && m_rightNeighbour->x() > left)
        right = m_rightNeighbour->x();
    right -= kGap;
    const int width = std::max(0, std::min(right - left, sizeHint().width()));
    setGeometry(left, 0, width, bar->height());
    // The title label can be wider than its text and so overlap this widget, which has to lie on
    // top.
    raise();
}

void TFrameLoadStatus::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = m_title ? m_title->palette().color(QPalette::WindowText)
                               : palette().color(QPalette::WindowText);
    int x = 0;
    const int middle = height() / 2;
    if (busy()) {
        // The 2-pixel pen reaches one pixel past the 11-pixel circle, covering x from 0.5 to 13.5,
        // within the space textLeft reserves.
        const QRectF circle(1.5, middle - kMarkSize / 2.0 + 0.5, kMarkSize - 1, kMarkSize - 1);
        QColor faint = ink;
        faint.setAlphaF(0.25);
        painter.setPen(QPen(faint, 2));
        painter.drawEllipse(circle);
        painter.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arcs in sixteenths of a degree, counter-clockwise; the minus sign makes the
        // 100-degree arc turn clockwise.
        painter.drawArc(circle, -m_angle * 16, 100 * 16);
    }
    x = textLeft();
    painter.setPen(m_failed ? kFailedColor : ink);
    const QRect textRect(x, 0, std::max(0, width() - x), height());
    const QFontMetrics metrics = fontMetrics();
    // The short text is taken as soon as the long one does not fit, and is itself elided if still
    // too wide.
    const QString &shown =
        metrics.horizontalAdvance(m_text) <= textRect.width() || m_shortText.isEmpty()
            ? m_text
            : m_shortText;
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                     metrics.elidedText(shown, Qt::ElideRight, textRect.width()));
}

bool TFrameLoadStatus::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Move:
        case QEvent::FontChange:
            // The widget does not filter its own events, so the setGeometry in place cannot lead
            // back here.
            place();
            break;
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}
