#include "host/list/ListWindow.h"

#include <QAction>
#include <QKeySequence>
#include <QLabel>
#include <QStatusBar>
#include <QToolBar>
#include <cstdio>
#include <utility>

#include "listframe/BaseListFrame.h"
#include "listframe/ImageList.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/EventGuard.h"
#include "platform/widgets/MenuItem.h"

namespace {

void withShortcut(QAction *button, const QKeySequence &keys) {
    if (keys.isEmpty())
        return;
    button->setShortcut(keys);
    button->setToolTip(
        QStringLiteral("%1（%2）").arg(button->text(), keys.toString(QKeySequence::NativeText)));
}

// A toolbar button that mirrors one of the frame's actions, under the caption its menu item
// shows. `keys` gives a command without a shortcut of its own one in this window, so every
// command is reachable from the keyboard.
void mirror(QToolBar *bar, TAction *action, const QString &caption, const QKeySequence &keys) {
    QAction *button = bar->addAction(caption);
    button->setObjectName(QStringLiteral("tb_") + action->objectName());
    withShortcut(button, keys);
    auto sync = [button, action] {
        button->setEnabled(action->Enabled());
        button->setVisible(action->Visible());
    };
    QObject::connect(action, &TAction::changed, button, sync);
    sync();
    QObject::connect(button, &QAction::triggered, action,
                     [action] { GuardEvent([action] { action->Execute(); }); });
}

}  // namespace

ListWindow::ListWindow(ListUser user, const QString &databaseText) {
    setWindowTitle(QStringLiteral("账套列表 - qvlist"));
    resize(900, 560);
    m_frame = new TBaseListFrame(this);
    m_frame->setObjectName(QStringLiteral("DataFrame"));
    setCentralWidget(m_frame);
    m_toolBar = addToolBar(QStringLiteral("命令"));
    m_toolBar->setObjectName(QStringLiteral("ToolBar"));
    m_list = std::make_unique<TAccountSetList>(m_frame, std::move(user));
    // Widths, order, hidden columns and sort, per user in the user's settings file.
    m_frame->setLayoutKey("AccountSets");
    // The frame's own shortcuts (Ins, Enter, F2 through the menu, Del, F5) stay theirs; the
    // verification commands get the F7 family here.
    const std::pair<TAction *, QKeySequence> commands[] = {
        {m_frame->acAdd(), {}},
        {m_frame->acOpen(), {}},
        {m_frame->acEdit(), {}},
        {m_frame->acDel(), {}},
        {m_frame->acVerify(), QKeySequence(Qt::Key_F7)},
        {m_frame->acUndo(), QKeySequence(Qt::CTRL | Qt::Key_Z)},
        {m_frame->acUnVerify(), QKeySequence(Qt::SHIFT | Qt::Key_F7)},
        {m_frame->acRefresh(), {}},
    };
    for (const auto &[action, keys] : commands)
        mirror(m_toolBar, action,
               action == m_frame->acUndo() ? m_frame->NacUndo()->Caption() : action->Caption(),
               keys);
    m_toolBar->addSeparator();
    QAction *batch = m_toolBar->addAction(QStringLiteral("批量复核"));
    batch->setObjectName(QStringLiteral("tb_BatchVerify"));
    withShortcut(batch, QKeySequence(Qt::CTRL | Qt::Key_F7));
    connect(batch, &QAction::triggered, this,
            [this] { GuardEvent([this] { m_list->BatchVerify(); }); });
    QAction *history = m_toolBar->addAction(QStringLiteral("操作记录"));
    history->setObjectName(QStringLiteral("tb_History"));
    connect(history, &QAction::triggered, this,
            [this] { GuardEvent([this] { m_list->ShowHistory(); }); });
    statusBar()->addWidget(new QLabel(
        QStringLiteral("当前用户：%1（%2）").arg(m_list->user().caption, m_list->user().value)));
    m_counts = new QLabel(statusBar());
    m_counts->setObjectName(QStringLiteral("CountsLabel"));
    statusBar()->addWidget(m_counts);
    m_frame->OnCountsChanged = {
        this, [this](TBaseListFrame *frame) { m_counts->setText(frame->CountsText()); }};
    m_counts->setText(m_frame->CountsText());
    statusBar()->addPermanentWidget(new QLabel(databaseText));
}

ListWindow::~ListWindow() {
    // The list's dataset goes before the frame: its sort is stored while it is there, and
    // nothing is told to this half-gone window.
    try {
        m_frame->SaveLayout();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "qvlist: 无法保存列表布局：%s\n", e.what());
    }
    m_frame->OnCountsChanged.clear();
}
