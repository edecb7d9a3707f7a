#include <QString>
#include <functional>
#include <string>
#include <unordered_set>

#include "hostapi/qvLib.h"
#include "listframe/BaseListFrame.h"
#include "listframe/MenuPath.h"
#include "listframe/MouseCaptureGuard.h"
#include "platform/widgets/DBGridEh.h"
#include "platform/widgets/MenuItem.h"
#include "platform/widgets/PopupMenu.h"

namespace {

const QString kShowCaption = QStringLiteral("显示");
const QString kLine = QStringLiteral("-");

// An entry whose column has gone (its feature switched off) keeps its place but is hidden, and
// its tag no longer names a column: the index it held now belongs to another column.
constexpr int kNoColumn = -1;

// Hides the entries under `item` that this opening did not bring up to date; a submenu stays
// only while it shows something. Returns whether `item` is still shown.
bool hideStaleEntries(TMenuItem *item, const std::unordered_set<TMenuItem *> &current) {
    bool anyShown = false;
    for (TMenuItem *child : item->ItemList())
        anyShown = hideStaleEntries(child, current) || anyShown;
    const bool isCurrent = current.count(item) > 0;
    if (!isCurrent && item->Count() == 0)
        item->setTag(kNoColumn);
    item->setVisible(isCurrent || anyShown);
    return item->Visible();
}

TPopupMenu *menuOf(const QObject *item) {
    for (QObject *p = item ? item->parent() : nullptr; p; p = p->parent()) {
        if (auto *menu = qobject_cast<TPopupMenu *>(p))
            return menu;
    }
    return nullptr;
}

// The last part of a title's menu path: the caption its entry carries.
QString entryCaptionOf(const QString &title) {
    const std::vector<std::string> parts = StrToArray(title.trimmed().toStdString(), '|');
    return parts.empty() ? QString() : QString::fromStdString(parts.back());
}

}  // namespace

TMenuItem *FindMenuPath(TPopupMenu *menu, std::string_view path, bool create,
                        TEvent<void(QObject *sender)> onClick) {
    const std::string trimmed =
        QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())).trimmed().toStdString();
    if (!menu || trimmed.empty())
        return nullptr;
    const std::vector<std::string> parts = StrToArray(trimmed, '|');
    if (parts.empty())
        return nullptr;
    TMenuItem *item = menu->Items();
    for (const std::string &part : parts) {
        if (part.empty())
            return nullptr;
        const QString caption = QString::fromStdString(part);
        TMenuItem *child = item->Find(caption);
        if (!child) {
            if (!create)
                return nullptr;
            child = new TMenuItem;
            child->setCaption(caption);
            item->Add(child);
        }
        item = child;
    }
    item->OnClick = std::move(onClick);
    return item;
}

void TBaseListFrame::setColVisibility(bool on) {
    if (on == m_colVisibility)
        return;
    m_colVisibility = on;
    TPopupMenu *menu = m_grid->PopupMenu();
    if (on) {
        if (menu && !menu->OnPopup.belongsTo(this)) {
            m_savedOnPopup = menu->OnPopup;
            menu->OnPopup = {this, &TBaseListFrame::PopupMenu1Popup};
        }
        return;
    }
    if (!menu)
        return;
    menu->OnPopup = m_savedOnPopup;
    // Looking the item up clears its click handler, as the lookup always sets one; "显示" has none.
    if (TMenuItem *show = FindMenuPath(menu, kShowCaption.toStdString(), false, {})) {
        show->setVisible(false);
        const int at = show->MenuIndex();
        TMenuItem *before = at > 0 ? show->Parent()->Items(at - 1) : nullptr;
        if (before && before->Caption() == kLine)
            before->setVisible(false);
    }
}

void TBaseListFrame::PopupMenu1Popup(QObject *sender) {
    if (m_savedOnPopup.assigned())
        m_savedOnPopup(sender);
    if (!m_colVisibility)
        return;
    auto *menu = qobject_cast<TPopupMenu *>(sender);
    if (!menu)
        menu = m_grid->PopupMenu();
    if (!menu)
        return;

    TMenuItem *show = FindMenuPath(menu, kShowCaption.toStdString(), true, {});
    show->setVisible(true);
    const int at = show->MenuIndex();
    if (at > 0) {
        TMenuItem *root = show->Parent();
        TMenuItem *before = root->Items(at - 1);
        if (before->Caption() == kLine) {
            before->setVisible(true);
        } else {
            auto *line = new TMenuItem;
            line->setCaption(kLine);
            root->Insert(at, line);
        }
    }

    std::unordered_set<TMenuItem *> current;
    const std::string prefix = kShowCaption.toStdString() + "|";
    for (const auto &column : m_grid->Columns()) {
        TMenuItem *entry = FindMenuPath(menu, prefix + column->Title().Caption().toStdString(),
                                        true, {this, &TBaseListFrame::ColVisibilityItemClick});
        if (!entry)
            continue;
        entry->setTag(column->Index());
        entry->setChecked(column->Visible());
        entry->setVisible(true);
        current.insert(entry);
    }
    current.insert(show);
    for (TMenuItem *child : show->ItemList())
        hideStaleEntries(child, current);
}

void TBaseListFrame::ColVisibilityItemClick(QObject *sender) {
    TMouseCaptureGuard capture(this);
    auto *item = qobject_cast<TMenuItem *>(sender);
    if (!item || item->Tag() < 0)
        return;
    TPopupMenu *menu = menuOf(item);
    auto *grid = qobject_cast<TDBGridEh *>(menu ? menu->PopupComponent() : nullptr);
    if (!grid || grid->Columns().Count() <= item->Tag())
        return;
    TColumnEh *column = grid->Columns()[item->Tag()];
    // The columns may have changed since the menu opened: only the entry's own column is touched.
    if (entryCaptionOf(column->Title().Caption()) != item->Caption())
        return;
    if (item->Checked()) {
        bool otherVisible = false;
        for (const auto &other : grid->Columns())
            otherVisible = otherVisible || (other.get() != column && other->Visible());
        if (!otherVisible)
            return;
    }
    column->setVisible(!item->Checked());
    saveLayoutQuietly();
}
