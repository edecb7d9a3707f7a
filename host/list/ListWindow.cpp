#include "host/list/ListWindow.h"

#include <QAction>
#include <QLabel>
#include <QStatusBar>
#include <QToolBar>

#include "listframe/BaseListFrame.h"
#include "listframe/ImageList.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/EventGuard.h"
#include "platform/widgets/MenuItem.h"

namespace {

// A toolbar button that mirrors one of the frame's actions, under the caption its menu item
// shows.
void mirror(QToolBar *bar, TAction *action, const QString &caption) {
    QAction *button = bar->addAction(caption);
    button->setObjectName(QStringLiteral("tb_") + action->objectName());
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
    for (TAction *action :
         {m_frame->acAdd(), m_frame->acOpen(), m_frame->acEdit(), m_frame->acDel(),
          m_frame->acVerify(), m_frame->acUndo(), m_frame->acUnVerify(), m_frame->acRefresh()})
        mirror(m_toolBar, action,
               action == m_frame->acUndo() ? m_frame->NacUndo()->Caption() : action->Caption());
    m_toolBar->addSeparator();
    QAction *batch = m_toolBar->addAction(QStringLiteral("批量复核"));
    batch->setObjectName(QStringLiteral("tb_BatchVerify"));
    connect(batch, &QAction::triggered, this,
            [this] { GuardEvent([this] { m_list->BatchVerify(); }); });
    QAction *history = m_toolBar->addAction(QStringLiteral("操作记录"));
    history->setObjectName(QStringLiteral("tb_History"));
    connect(history, &QAction::triggered, this,
            [this] { GuardEvent([this] { m_list->ShowHistory(); }); });
    statusBar()->addWidget(new QLabel(
        QStringLiteral("当前用户：%1（%2）").arg(m_list->user().caption, m_list->user().value)));
    statusBar()->addPermanentWidget(new QLabel(databaseText));
}

ListWindow::~ListWindow() = default;
