#include "host/app/HostMonkey.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <array>
#include <cstdio>

// The windowing system's own entry points for input, exported by QtGui for its test library;
// they deliver synchronously, through modality checks and the application's event filters.
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow *w, QEvent::Type t, int k, Qt::KeyboardModifiers mods,
                                    const QString &text = QString(), bool autorep = false,
                                    ushort count = 1);
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow *window, const QPointF &local, const QPointF &global,
                                      Qt::MouseButtons state, Qt::MouseButton button,
                                      QEvent::Type type, Qt::KeyboardModifiers mods, int timestamp);

namespace {

struct Key {
    int code;
    const char *text;
};

// What closes or walks a box.
constexpr std::array<Key, 7> kBoxKeys{{{Qt::Key_Return, "\r"},
                                       {Qt::Key_Enter, "\r"},
                                       {Qt::Key_Escape, "\x1b"},
                                       {Qt::Key_Space, " "},
                                       {Qt::Key_Tab, "\t"},
                                       {Qt::Key_Left, ""},
                                       {Qt::Key_Right, ""}}};

// The lists' and frames' keys: moving, editing, their shortcuts.
constexpr std::array<Key, 21> kKeys{
    {{Qt::Key_Return, "\r"}, {Qt::Key_Enter, "\r"},     {Qt::Key_Escape, "\x1b"},
     {Qt::Key_Space, " "},   {Qt::Key_Tab, "\t"},       {Qt::Key_Backtab, ""},
     {Qt::Key_Up, ""},       {Qt::Key_Down, ""},        {Qt::Key_Left, ""},
     {Qt::Key_Right, ""},    {Qt::Key_PageUp, ""},      {Qt::Key_PageDown, ""},
     {Qt::Key_Home, ""},     {Qt::Key_End, ""},         {Qt::Key_Insert, ""},
     {Qt::Key_Delete, ""},   {Qt::Key_F2, ""},          {Qt::Key_F3, ""},
     {Qt::Key_F5, ""},       {Qt::Key_Backspace, "\b"}, {Qt::Key_F, "f"}}};

constexpr int kMaxClosingEscapes = 200;

bool isMessageBox(const QObject *object) {
    return object->isWidgetType() && qobject_cast<const QMessageBox *>(object);
}

}  // namespace

HostMonkey::HostMonkey(QWidget *mainWindow, std::uint32_t seed, int events)
    : m_mainWindow(mainWindow), m_seed(seed), m_random(seed), m_events(events) {
    qApp->installEventFilter(this);
}

HostMonkey::~HostMonkey() {
    qApp->removeEventFilter(this);
}

void HostMonkey::start() {
    scheduleStep();
}

// Each step orders the next before it sends its input: when that input opens a message box or a
// menu, the next step runs inside the box's own event loop. (A timer is never fired again while
// its own handler runs, so one repeating timer would stop at the first box.)
void HostMonkey::scheduleStep() {
    QTimer::singleShot(0, this, [this] { step(); });
}

bool HostMonkey::eventFilter(QObject *watched, QEvent *event) {
    if (!event->spontaneous() && isMessageBox(watched)) {
        if (event->type() == QEvent::Show)
            ++m_boxesOpened;
        else if (event->type() == QEvent::Hide)
            ++m_boxesClosed;
    }
    return false;
}

int HostMonkey::pick(int count) {
    return std::uniform_int_distribution<int>(0, count - 1)(m_random);
}

QWidget *HostMonkey::topWidget() const {
    if (QWidget *popup = QApplication::activePopupWidget())
        return popup;
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    if (m_mainWindow && m_mainWindow->isVisible())
        return m_mainWindow;
    return nullptr;
}

void HostMonkey::step() {
    scheduleStep();
    if (m_sent >= m_events) {
        finish();
        return;
    }
    releaseKey();
    QWidget *top = topWidget();
    if (!top || !top->windowHandle())
        return;  // nothing on screen yet
    ++m_sent;
    // Now and then the user tries the window behind the box; the platform refuses that input.
    const bool behind = top != m_mainWindow && m_mainWindow && m_mainWindow->isVisible() &&
                        m_mainWindow->windowHandle() && pick(10) == 0;
    QWidget *target = behind ? m_mainWindow.data() : top;
    const int kind = pick(100);
    if (kind < 45)
        pressKey(target->windowHandle(), target != m_mainWindow);
    else if (kind < 85 || behind)
        click(target);
    else
        turnWheel(target);
}

void HostMonkey::releaseKey() {
    if (!m_key)
        return;
    QWindow *window = m_keyWindow;
    if (!window || !window->isVisible())
        window = m_mainWindow ? m_mainWindow->windowHandle() : nullptr;
    const int key = m_key;
    m_key = 0;
    m_keyWindow = nullptr;
    if (window)
        qt_handleKeyEvent(window, QEvent::KeyRelease, key, m_keyModifiers);
}

void HostMonkey::pressKey(QWindow *window, bool toBox) {
    ++m_keys;
    const Key key = toBox && pick(10) < 6
                        ? kBoxKeys[static_cast<std::size_t>(pick(kBoxKeys.size()))]
                        : kKeys[static_cast<std::size_t>(pick(kKeys.size()))];
    const int modifier = pick(10);
    m_keyModifiers = modifier == 0   ? Qt::ControlModifier
                     : modifier == 1 ? Qt::ShiftModifier
                                     : Qt::NoModifier;
    // The release is due before anything the press sets off gets further input.
    m_key = key.code;
    m_keyWindow = window;
    qt_handleKeyEvent(
        window, QEvent::KeyPress, key.code, m_keyModifiers,
        m_keyModifiers == Qt::ControlModifier ? QString() : QString::fromLatin1(key.text));
}

QPoint HostMonkey::pointIn(QWidget *top) {
    if (top == m_mainWindow) {
        // The refresh images start loads, which fail into message boxes: they get their share.
        if (pick(8) == 0) {
            const auto images = top->findChildren<QWidget *>(QStringLiteral("Image1"));
            if (!images.isEmpty()) {
                QWidget *image = images[pick(static_cast<int>(images.size()))];
                if (image->isVisible())
                    return image->mapTo(top, image->rect().center());
            }
        }
    } else if (pick(2) == 0) {
        const auto buttons = top->findChildren<QPushButton *>();
        if (!buttons.isEmpty()) {
            QPushButton *button = buttons[pick(static_cast<int>(buttons.size()))];
            if (button->isVisible())
                return button->mapTo(top, button->rect().center());
        }
    }
    // A little beyond the edges too: outside a menu a click closes it.
    const int marginX = top->width() / 10;
    const int marginY = top->height() / 10;
    return {pick(top->width() + 2 * marginX) - marginX,
            pick(top->height() + 2 * marginY) - marginY};
}

void HostMonkey::click(QWidget *top) {
    ++m_clicks;
    QWindow *window = top->windowHandle();
    const QPointF local = pointIn(top);
    const QPointF global = window->mapToGlobal(local);
    const int which = pick(20);
    const Qt::MouseButton button = which < 16   ? Qt::LeftButton
                                   : which < 19 ? Qt::RightButton
                                                : Qt::MiddleButton;
    const int modifier = pick(10);
    const Qt::KeyboardModifiers modifiers = modifier == 0   ? Qt::ControlModifier
                                            : modifier == 1 ? Qt::ShiftModifier
                                                            : Qt::NoModifier;
    const int presses = pick(10) == 0 ? 2 : 1;  // sometimes a double click
    QPointer<QWindow> guard = window;
    m_timestamp += 200 + pick(400);
    qt_handleMouseEvent(window, local, global, Qt::NoButton, Qt::NoButton, QEvent::MouseMove,
                        modifiers, m_timestamp);
    for (int i = 0; i < presses && guard; ++i) {
        m_timestamp += 40;
        qt_handleMouseEvent(window, local, global, button, button, QEvent::MouseButtonPress,
                            modifiers, m_timestamp);
        if (!guard)
            break;
        m_timestamp += 40;
        qt_handleMouseEvent(window, local, global, Qt::NoButton, button, QEvent::MouseButtonRelease,
                            modifiers, m_timestamp);
    }
}

void HostMonkey::turnWheel(QWidget *top) {
    ++m_wheels;
    const QPoint point = pointIn(top);
    QWidget *target = top->childAt(point);
    if (!target)
        target = top;
    const QPoint local = target->mapFrom(top, point);
    const int notches = pick(2) == 0 ? -(1 + pick(3)) : 1 + pick(3);
    QWheelEvent wheel(local, target->mapToGlobal(local), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(target, &wheel);
}

void HostMonkey::finish() {
    releaseKey();
    QWidget *top = topWidget();
    if (top && top != m_mainWindow && top->windowHandle() && m_closing < kMaxClosingEscapes) {
        ++m_closing;
        m_key = Qt::Key_Escape;
        m_keyWindow = top->windowHandle();
        m_keyModifiers = Qt::NoModifier;
        qt_handleKeyEvent(top->windowHandle(), QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier,
                          QStringLiteral("\x1b"));
        return;
    }
    if (!m_reported) {
        m_reported = true;
        std::printf(
            "qvhost monkey: seed=%u events=%d keys=%d clicks=%d wheels=%d boxes-opened=%d "
            "boxes-closed=%d closing-escapes=%d\n",
            m_seed, m_sent, m_keys, m_clicks, m_wheels, m_boxesOpened, m_boxesClosed, m_closing);
        std::fflush(stdout);
    }
    // Repeated each turn: the host may enter its main loop only after the first call.
    QCoreApplication::exit(0);
}
