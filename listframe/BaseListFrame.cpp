#include "listframe/BaseListFrame.h"

#include "listframe/CountsLink.h"

#include <QApplication>
#include <QMetaProperty>
#include <QShowEvent>

#include "hostapi/qvLib.h"
#include "listframe/ImageList.h"
#include "listframe/ListFrameImages.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/DBGridEh.h"
#include "platform/widgets/EventGuard.h"
#include "platform/widgets/MenuItem.h"
#include "platform/widgets/PopupMenu.h"
#include "ui_BaseListFrame.h"

TBaseListFrame::TBaseListFrame(QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::BaseListFrame>()) {
    m_ui->setupUi(this);
    m_grid = m_ui->DBGridEh1;
    // The form asks for SimSun ("宋体") at 13 pixels; a form description holds no pixel size.
    // Where SimSun is missing, Qt falls back to an installed CJK font.
    QFont frameFont = font();
    frameFont.setPixelSize(13);
    setFont(frameFont);
    createComponents();

    for (TAction *action : findChildren<TAction *>()) {
        if (action->Hint().isEmpty() && !action->Caption().isEmpty())
            action->setHint(action->Caption());
    }

    // The frame in front gets the shortcuts: whenever the focus enters it, its action list
    // goes first in its window.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now && isAncestorOf(now))
            GuardEvent([this] { moveActionListsToFront(); });
    });
}

TBaseListFrame::~TBaseListFrame() {
    saveLayoutQuietly();
    // The grid (a child widget) goes after the members; it must not keep the data source.
    m_grid->setDataSource(nullptr);
}

void TBaseListFrame::createComponents() {
    m_dsData = std::make_unique<TDataSource>();
    m_dsData->setName("dsData");
    m_imageList = new TImageList(this, QStringLiteral("ImageList"), kListFrameImageWidth,
                                 kListFrameImageHeight, listFrameImages());
    createActions();
    createMenu();

    m_grid->setCtl3D(false);
    m_grid->setDataSource(m_dsData.get());
    m_grid->setTitleFont(font());
    m_grid->setOptions({dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs,
                        dgConfirmDelete, dgCancelOnExit});
    m_grid->setOptionsEh({dghFixed3D, dghHighlightFocus, dghClearSelection, dghRowHighlight});
    m_grid->setReadOnly(true);
    m_grid->setPopupMenu(m_popupMenu);
    bindGridHandlers();
    createCountsLink();
    // Focusing the frame focuses its grid, so the grid's menu shortcuts apply.
    setFocusProxy(m_grid);
}

void TBaseListFrame::bindGridHandlers() {
    m_grid->OnDblClick = {this, &TBaseListFrame::GridListDblClick};
    m_grid->OnDrawColumnCell = {this, &TBaseListFrame::DBGridEh1DrawColumnCell};
    m_grid->OnGetCellParams = {this, &TBaseListFrame::DBGridEh1GetCellParams};
    m_grid->OnKeyDown = {this, &TBaseListFrame::DBGridEh1KeyDown};
    m_grid->OnColumnsChangedByUser = {this, [this](TDBGridEh *) { saveLayoutQuietly(); }};
}

void TBaseListFrame::setSortEnabled(bool on) {
    if (on == m_sortEnabled)
        return;
    m_sortEnabled = on;
    m_grid->ColumnDefValues().Title().setTitleButton(on);
    if (on)
        m_grid->OnTitleBtnClick = {this, &TBaseListFrame::DBGridEh1TitleBtnClick};
    else
        m_grid->OnTitleBtnClick.clear();
}

bool TBaseListFrame::FindEnabled() const {
    return m_acFind->HasExecute();
}

void TBaseListFrame::setFindEnabled(bool on) {
    if (on == FindEnabled())
        return;
    if (on)
        m_acFind->OnExecute = {this, &TBaseListFrame::acFindExecute};
    else
        m_acFind->OnExecute.clear();
}

void TBaseListFrame::setOnOpenNode(TEditNodeEvent event) {
    m_onOpenNode = std::move(event);
    if (!m_onOpenNode.assigned())
        return;
    m_acOpen->setVisible(true);
    m_nacSep1->setVisible(true);
    m_nacOpen->setDefault(true);
}

void TBaseListFrame::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Shown while its window is already active: a page or tab switch brought it to the front.
    // The window's own first show is left alone, so no frame steals the initial focus.
    if (!event->spontaneous() && isActiveWindow())
        GuardEvent([this] { SetZOrder(true); });
}

void TBaseListFrame::applyStoredSettings(const QVariantMap &settings) {
    const QMetaObject *meta = &TBaseListFrame::staticMetaObject;
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        const auto it = settings.constFind(QString::fromLatin1(property.name()));
        if (it != settings.constEnd())
            property.write(this, *it);
    }
}
