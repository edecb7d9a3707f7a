/*
 * Switches a list's verification workflow on and off and keeps the grid's columns and the actions
 * in step with it. Turning it on sets up the state, modifier and verifier columns and freezes one
 * more column; turning it off removes them and gives that frozen column back. Emptying the mode
 * set goes through the same switch, and both setters end by refreshing which actions are visible.
 */
#include <QCoreApplication>
#include <QStringList>

#include "context/qvPubUtils.h"
#include "hostapi/qvLib.h"
#include "listframe/BaseListFrame.h"
#include "listframe/ShownTitle.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/DBGridEh.h"

namespace {

// Keeps the order, so keys and captions converted in separate calls still pair by position.
std::vector<std::string> toStrings(const QStringList &list) {
    std::vector<std::string> items;
    items.reserve(static_cast<std::size_t>(list.size()));
    for (const QString &item : list)
        items.push_back(item.toStdString());
    return items;
}

// The host's users as the modified-by and verified-by columns show them.
void fillUserLists(TColumnEh *column) {
    QStringList values;
    QStringList captions;
    FillDictionary("用户列表", &values, &captions);
    column->KeyList().setItems(toStrings(values));
    column->PickList().setItems(toStrings(captions));
}

}  // namespace

void TBaseListFrame::setVerifyEnabled(bool on) {
    if (on == m_verifyEnabled)
        return;
    if (on && m_verifyModes.Empty())
        return;
    m_verifyEnabled = on;
    if (on) {
        // The state column goes right behind the selection column, or without multi-selection
        // behind the serial number column; it goes first if the one looked for is missing. A
        // selection column at index 0 gives position 1.
        int position = 0;
        if (MultiSelect()) {
            if (const TColumnEh *select = FindColumn(kSelectField, false))
                position = select->Index() + 1;
        } else if (m_bShowSerialNO) {
            if (const TColumnEh *serial = FindColumn(kSerialNoField, false))
                position = serial->Index() + 1;
        }
        TColumnEh *state = FindColumn(kStateField, true);
        ApplyColumnSpec(state,
                        "Width=30;Title=状态;align=center;Index=" + std::to_string(position));
        setShownTitle(state, "BaseListFrame", QT_TRANSLATE_NOOP("BaseListFrame", "状态"));
        // Codes and captions pair by position: 0 is 未复核, 5 is 作废. The captions are translated as
        // one string, so a translation must keep six comma-separated parts in this order.
        state->KeyList().setCommaText("0,1,2,3,4,5");
        // The states' captions are shown only: the list compares their codes.
        state->PickList().setCommaText(
            QCoreApplication::translate("BaseListFrame", "未复核,复核,新增,修改,删除,作废")
                .toStdString());
        TColumnEh *modifier = FindColumn(kModifierField, true);
        ApplyColumnSpec(modifier, "Width=60;Title=修改人");
        setShownTitle(modifier, "BaseListFrame", QT_TRANSLATE_NOOP("BaseListFrame", "修改人"));
        fillUserLists(modifier);
        TColumnEh *verifier = FindColumn(kVerifierField, true);
        ApplyColumnSpec(verifier, "Width=60;Title=复核人");
        setShownTitle(verifier, "BaseListFrame", QT_TRANSLATE_NOOP("BaseListFrame", "复核人"));
        fillUserLists(verifier);
        m_grid->setFrozenCols(m_grid->FrozenCols() + 1);
    } else {
        for (std::string_view name : {kStateField, kModifierField, kVerifierField}) {
            if (TColumnEh *column = FindColumn(name, false))
                m_grid->Columns().Remove(column);
        }
        // Takes back the one column added on enabling; the test keeps the count from going
        // negative.
        if (m_grid->FrozenCols() > 0)
            m_grid->setFrozenCols(m_grid->FrozenCols() - 1);
    }
    updateVerifyActions();
}

void TBaseListFrame::setVerifyModes(TVerifyModes modes) {
    // Modes belong to an enabled workflow; once emptied, verification stays off.
    if (!m_verifyEnabled || modes == m_verifyModes)
        return;
    m_verifyModes = modes;
    if (modes.Empty()) {
        // This call refreshes the actions itself, hence the return.
        setVerifyEnabled(false);
        return;
    }
    updateVerifyActions();
}

void TBaseListFrame::updateVerifyActions() {
    // Enabling them is the host's matter; the frame only offers them.
    m_acVerify->setVisible(m_verifyEnabled);
    m_acUndo->setVisible(m_verifyEnabled && m_verifyModes.Contains(vmUndo));
    m_acUnVerify->setVisible(m_verifyEnabled && m_verifyModes.Contains(vmUnVerify));
}

int TBaseListFrame::verifyModeBits() const {
    return static_cast<int>(m_verifyModes.bits());
}

void TBaseListFrame::setVerifyModeBits(int bits) {
    // Only the two lowest bits count: 5 is read as 1, and 4 as no mode at all.
    setVerifyModes(TVerifyModes::fromBits(static_cast<std::uint32_t>(bits) & 0x3U));
}
