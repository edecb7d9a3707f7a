/*
 * Shows one list and keeps it current without blocking the user interface. A successful refresh
 * makes two trips through the frame: the first finds no rows in m_arrived and asks HostViews for a
 * load, the second, started by loadFinished, finds them there and binds them to m_data. In
 * between, loadStarted and loadFinished keep the count of running loads and the newest generation,
 * from which showStatus derives the busy mark and the text. Nothing here takes a lock, so these
 * methods belong on the user-interface thread.
 */
#include "host/app/HostViewWindow.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QVBoxLayout>

#include "host/app/HostViewRequest.h"
#include "host/app/HostViews.h"
#include "hostapi/qvLib.h"
#include "listframe/BaseListFrame.h"
#include "listframe/ShownTitle.h"
#include "platform/widgets/ColumnEh.h"
#include "platform/widgets/MenuItem.h"

HostViewWindow::HostViewWindow(HostViews *views, HostViewRequest request, QWidget *parent)
    : QWidget(parent, Qt::Window), m_views(views), m_request(std::move(request)) {
    setObjectName(QStringLiteral("HostView"));
    setWindowTitle(QStringLiteral("%1 - qvhost").arg(m_request.title()));
    resize(820, 520);
    m_data.setName("dsView");

    m_title = new QLabel(m_request.title());
    m_title->setObjectName(QStringLiteral("ViewTitle"));
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("ViewStatus"));
    m_busy = new QProgressBar;
    m_busy->setObjectName(QStringLiteral("ViewBusy"));
    m_busy->setRange(0, 0);  // no end known: a moving mark
    m_busy->setTextVisible(false);
    m_busy->setFixedSize(80, 12);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(8, 6, 8, 6);
    header->addWidget(m_title);
    header->addStretch(1);
    header->addWidget(m_busy);
    header->addWidget(m_status);

    m_frame = new TBaseListFrame(this);
    m_frame->setObjectName(QStringLiteral("DataFrame"));
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    // Putting the header into the window's layout also gives the window ownership of the labels
    // and the busy mark, which were made without a parent.
    box->addLayout(header);
    box->addWidget(m_frame, 1);
    auto *statusBar = new QStatusBar;
    statusBar->setObjectName(QStringLiteral("ViewStatusBar"));
    statusBar->setSizeGripEnabled(false);
    m_counts = new QLabel;
    m_counts->setObjectName(QStringLiteral("CountsLabel"));
    statusBar->addWidget(m_counts);
    box->addWidget(statusBar);
    configureFrame();
    // The handler writes to m_counts, so it is set only once that label exists; the label's first
    // text is then set by hand, for the time before any change is reported.
    m_frame->OnCountsChanged = {
        this, [this](TBaseListFrame *frame) { m_counts->setText(frame->CountsText()); }};
    m_counts->setText(m_frame->CountsText());
    showStatus();
}

HostViewWindow::~HostViewWindow() {
    // The frame outlives this body (a child): nothing may tell this half-gone window.
    m_frame->OnCountsChanged.clear();
    // m_data is a member and is destroyed before QWidget deletes the child frame, so the frame
    // must let go of it here or it would be left with a dangling data set.
    if (m_frame->dsData()->DataSet() == &m_data)
        m_frame->dsData()->setDataSet(nullptr);
}

void HostViewWindow::configureFrame() {
    TBaseListFrame *frame = m_frame;
    frame->setLookField("l_ztbh");
    applyShownColumns(frame, "HostViewWindow",
                      {
                          {"l_ztbh", "title=账套号,align=right,width=60",
                           QT_TRANSLATE_NOOP("HostViewWindow", "账套号")},
                          {"vc_name", "title=账套,align=left,width=240",
                           QT_TRANSLATE_NOOP("HostViewWindow", "账套")},
                          {"vc_fzrmc", "title=负责人,align=left,width=80",
                           QT_TRANSLATE_NOOP("HostViewWindow", "负责人")},
                          {"l_type", "title=阶段,align=center,width=80",
                           QT_TRANSLATE_NOOP("HostViewWindow", "阶段")},
                          {"l_exceptions", "title=未处理异常,align=right,width=80",
                           QT_TRANSLATE_NOOP("HostViewWindow", "未处理异常")},
                          {"VC_LLR", "title=最后修改人,align=left,width=90",
                           QT_TRANSLATE_NOOP("HostViewWindow", "最后修改人")},
                      });
    TColumnEh *stage = frame->FindColumn("l_type", true);
    // Codes and captions are paired by position, so this list and the loop below must keep the
    // same order: code 3 is the fourth key and 清算 the fourth caption. The comma separates entries,
    // so a caption must not contain one.
    stage->KeyList().setItems(StrToArray("-1,1,2,3,4,5,6,7", ','));
    // Shown only: the list keys on the codes. The module's captions ("Stage").
    QStringList captions;
    for (int code : {-1, 1, 2, 3, 4, 5, 6, 7})
        captions << HostStageCaption(code);
    stage->PickList().setItems(StrToArray(captions.join(QLatin1Char(',')).toStdString(), ','));
    frame->setbShowSerialNO(true);
    frame->setMultiSelect(true);
    frame->setSortEnabled(true);
    frame->setColVisibility(true);
    frame->setFindEnabled(true);
    // A view lists; it changes nothing.
    for (TMenuItem *item : {frame->NacAdd(), frame->NacEdit(), frame->NacDel()})
        item->setVisible(false);
    frame->setOnRefresh({this, &HostViewWindow::refresh});
    // Widths, order, hidden columns and sort, per user, one layout for each kind of view.
    frame->setLayoutKey(m_request.kind == HostViewRequest::Kind::Stage ? "StageView"
                                                                       : "PersonView");
}

std::int64_t HostViewWindow::recordCount() const {
    const RecordsetPtr &rows = m_data.Recordset();
    // m_loadedAt is valid only after a successful load, which tells a list of zero rows from one
    // not loaded yet.
    return m_loadedAt.isValid() && rows ? rows->RecordCount() : -1;
}

void HostViewWindow::reload() {
    m_frame->RefreshData();
}

void HostViewWindow::refresh(TDataSet *&dataSet) {
    if (!m_arrived) {
        // The frame's refresh command: the rows come in the background, then this binds them.
        m_views->load(this);
        return;
    }
    m_data.setRecordset(std::move(m_arrived));
    dataSet = &m_data;
}

void HostViewWindow::loadStarted(std::uint64_t generation) {
    m_newest = generation;
    ++m_pendingLoads;
    showStatus();
}

void HostViewWindow::loadFinished(std::uint64_t generation, RecordsetPtr rows,
                                  const QString &error) {
    // Counted down for superseded loads too, or the busy mark would stay on. With loads 4 and 5
    // asked for, the end of 4 leaves one pending and is otherwise ignored because m_newest is 5.
    --m_pendingLoads;
    // An older load that ends after a newer one was asked for shows nothing.
    if (generation != m_newest) {
        showStatus();
        return;
    }
    if (!rows) {
        // The earlier rows and their time stay, so the status can read as the old count followed
        // by the failure.
        m_error = error;
        showStatus();
        emit loadApplied(false);
        return;
    }
    m_error.clear();
    m_arrived = std::move(rows);
    m_frame->RefreshData();
    // If the frame did not fetch the rows, dropping them keeps the next refresh command from
    // binding this old result in place of loading.
    m_arrived.reset();
    m_loadedAt = QDateTime::currentDateTime();
    showStatus();
    emit loadApplied(true);
}

void HostViewWindow::showStatus() {
    m_busy->setVisible(loading());
    QString text;
    if (m_loadedAt.isValid())
        text = QCoreApplication::translate("HostViewWindow", "共 %1 个账套 · 更新于 %2")
                   .arg(recordCount())
                   .arg(m_loadedAt.toString(QStringLiteral("HH:mm:ss")));
    if (loading())
        text = text.isEmpty()
                   ? QCoreApplication::translate("HostViewWindow", "正在加载…")
                   : text + QCoreApplication::translate("HostViewWindow", " · 正在加载…");
    else if (!m_error.isEmpty())
        text = text.isEmpty() ? QCoreApplication::translate("HostViewWindow", "加载失败")
                              : text + QCoreApplication::translate("HostViewWindow", " · 加载失败");
    m_status->setText(text);
    // While a new load runs, the text shows the loading instead of the failure, but the tooltip
    // keeps the last error until a load succeeds.
    m_status->setToolTip(m_error);
}
