#pragma once

#include <QVariantMap>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "listframe/ListFrameEvents.h"
#include "listframe/core/TableExport.h"
#include "platform/data/DataSet.h"
#include "platform/data/Variant.h"
#include "platform/widgets/ColCellParams.h"
#include "platform/widgets/ControlTypes.h"
#include "platform/widgets/GridTypes.h"

class QPainter;
class Recordset;
class TAction;
class TActionList;
class TColumnEh;
class TDBGridEh;
class TImageList;
class TMenuItem;
class TPopupMenu;
class TVariantList;

namespace Ui {
class BaseListFrame;
}

// The serial-number column's field name: no dataset field, the frame numbers the rows itself.
inline constexpr std::string_view kSerialNoField = "_SerialNO";
// The selection column's field name: its check state comes from the selection.
inline constexpr std::string_view kSelectField = "_Select";
// The verification columns: state code, last modified by, verified by.
inline constexpr std::string_view kStateField = "state";
inline constexpr std::string_view kModifierField = "VC_LLR";
inline constexpr std::string_view kVerifierField = "VC_FHR";

// The reusable data-list frame: a read-only grid over the data source dsData, a popup menu of
// record commands driven by ActionList1, and events through which the owner loads the data and
// does the real work on a record. Records are identified by a NodeID built from the key fields
// named in LookField: Null, the one key's value, or a 0-based array of the keys' values.
//
// Owners create it (usually by promoting a placeholder named DataFrame in their form), set
// LookField and the events, shape the grid's columns with FindColumn and ApplyColumnSpec, and
// then either bind a dataset to dsData() or assign OnRefresh and call RefreshData().
//
// Everything runs on the user-interface thread. Errors raised by the owner's events, by reading
// keys or by locating records propagate to the caller once the dataset's controls and the screen
// cursor have been restored.
class TBaseListFrame : public QWidget {
    Q_OBJECT
    // The published settings, in the order stored settings are applied (applyStoredSettings):
    // MultiSelect before VerifyEnabled before VerifyModes, so a stored pair of VerifyEnabled
    // and VerifyModes takes effect; SortEnabled and ColVisibility before bShowSerialNO.
    Q_PROPERTY(QString ID READ idText WRITE setIDText)
    Q_PROPERTY(bool SortEnabled READ SortEnabled WRITE setSortEnabled)
    Q_PROPERTY(bool ColVisibility READ ColVisibility WRITE setColVisibility)
    Q_PROPERTY(bool FindEnabled READ FindEnabled WRITE setFindEnabled)
    Q_PROPERTY(bool MultiSelect READ MultiSelect WRITE setMultiSelect)
    Q_PROPERTY(bool MultiSelectEx READ MultiSelectEx WRITE setMultiSelectEx)
    Q_PROPERTY(QString LookField READ lookFieldText WRITE setLookFieldText)
    Q_PROPERTY(bool VerifyEnabled READ VerifyEnabled WRITE setVerifyEnabled)
    Q_PROPERTY(int VerifyModes READ verifyModeBits WRITE setVerifyModeBits)
    Q_PROPERTY(bool bShowSerialNO READ bShowSerialNO WRITE setbShowSerialNO)
public:
    explicit TBaseListFrame(QWidget *parent = nullptr);
    ~TBaseListFrame() override;

    // Child components, reached by name too (objectName). All owned by the frame.
    TDBGridEh *DBGridEh1() const { return m_grid; }
    TDataSource *dsData() const { return m_dsData.get(); }
    TPopupMenu *PopupMenu1() const { return m_popupMenu; }
    TActionList *ActionList1() const { return m_actionList; }
    TImageList *ImageList() const { return m_imageList; }
    TAction *acAdd() const { return m_acAdd; }
    TAction *acOpen() const { return m_acOpen; }
    TAction *acEdit() const { return m_acEdit; }
    TAction *acDel() const { return m_acDel; }
    TAction *acUndo() const { return m_acUndo; }
    TAction *acVerify() const { return m_acVerify; }
    TAction *acUnVerify() const { return m_acUnVerify; }
    TAction *acRefresh() const { return m_acRefresh; }
    TAction *acFind() const { return m_acFind; }
    TAction *acClose() const { return m_acClose; }
    // The table commands: the selected rows with titles to the clipboard, the list to a file.
    TAction *acCopyRows() const { return m_acCopyRows; }
    TAction *acExport() const { return m_acExport; }
    TMenuItem *NacOpen() const { return m_nacOpen; }
    TMenuItem *NacVerify() const { return m_nacVerify; }
    TMenuItem *Nac_Sep1() const { return m_nacSep1; }
    TMenuItem *NacAdd() const { return m_nacAdd; }
    TMenuItem *NacEdit() const { return m_nacEdit; }
    TMenuItem *NacDel() const { return m_nacDel; }
    TMenuItem *NacUndo() const { return m_nacUndo; }
    TMenuItem *Nac_SepCheck() const { return m_nacSepCheck; }
    TMenuItem *NacUnVerify() const { return m_nacUnVerify; }
    TMenuItem *Nac_Sep2() const { return m_nacSep2; }
    TMenuItem *NacRefresh() const { return m_nacRefresh; }
    TMenuItem *NacFind() const { return m_nacFind; }
    TMenuItem *Nac_SepTable() const { return m_nacSepTable; }
    TMenuItem *NacCopyRows() const { return m_nacCopyRows; }
    TMenuItem *NacExport() const { return m_nacExport; }

    // Published properties, in their declaration order.
    const std::string &ID() const { return m_id; }
    void setID(std::string id) { m_id = std::move(id); }
    bool SortEnabled() const { return m_sortEnabled; }
    void setSortEnabled(bool on);
    bool FindEnabled() const;
    void setFindEnabled(bool on);
    bool ColVisibility() const { return m_colVisibility; }
    void setColVisibility(bool on);
    bool MultiSelect() const { return m_selectedNodes != nullptr; }
    // On: an empty selection plus the current record, the "_Select" column and the grid's
    // title-click and mouse-press hooks; off: all of it goes.
    virtual void setMultiSelect(bool on);
    bool MultiSelectEx() const { return m_multiSelectEx; }
    void setMultiSelectEx(bool on) { m_multiSelectEx = on; }
    const TCanSelectEvent &OnCanSelect() const { return m_onCanSelect; }
    void setOnCanSelect(TCanSelectEvent event) { m_onCanSelect = std::move(event); }
    const TMultiSelectAction &MultiSelectAction() const { return m_multiSelectAction; }
    void setMultiSelectAction(TMultiSelectAction event) { m_multiSelectAction = std::move(event); }
    const std::string &LookField() const { return m_lookField; }
    // Accepts ";", "," and "|" between names; does not reload and keeps KeysFromRecordset.
    void setLookField(std::string_view value);
    const TRefreshEvent &OnRefresh() const { return m_onRefresh; }
    void setOnRefresh(TRefreshEvent event) { m_onRefresh = std::move(event); }
    const TAddNodeEvent &OnAddNode() const { return m_onAddNode; }
    void setOnAddNode(TAddNodeEvent event) { m_onAddNode = std::move(event); }
    const TEditNodeEvent &OnEditNode() const { return m_onEditNode; }
    void setOnEditNode(TEditNodeEvent event) { m_onEditNode = std::move(event); }
    const TEditNodeEvent &OnDelNode() const { return m_onDelNode; }
    void setOnDelNode(TEditNodeEvent event) { m_onDelNode = std::move(event); }
    const TEditNodeEvent &OnOpenNode() const { return m_onOpenNode; }
    // Assigning a handler also offers the view command (and makes it the double-click default).
    void setOnOpenNode(TEditNodeEvent event);
    bool VerifyEnabled() const { return m_verifyEnabled; }
    // On adds the "state", "VC_LLR" and "VC_FHR" columns and offers verify and the modes'
    // commands; refused while VerifyModes is empty.
    virtual void setVerifyEnabled(bool on);
    TVerifyModes VerifyModes() const { return m_verifyModes; }
    // Ignored while verification is off; the empty set switches verification off.
    virtual void setVerifyModes(TVerifyModes modes);
    const TEditNodeEvent &OnVerifyNode() const { return m_onVerifyNode; }
    void setOnVerifyNode(TEditNodeEvent event) { m_onVerifyNode = std::move(event); }
    const TEditNodeEvent &OnUndoNode() const { return m_onUndoNode; }
    void setOnUndoNode(TEditNodeEvent event) { m_onUndoNode = std::move(event); }
    const TEditNodeEvent &OnUnVerifyNode() const { return m_onUnVerifyNode; }
    void setOnUnVerifyNode(TEditNodeEvent event) { m_onUnVerifyNode = std::move(event); }
    bool bShowSerialNO() const { return m_bShowSerialNO; }
    void setbShowSerialNO(bool on);

    // Applies stored published settings (property name to value) in the published order,
    // whatever order the map holds them in; unknown names are ignored.
    void applyStoredSettings(const QVariantMap &settings);

    // What a status bar shows: the records in the list, the selected ones (0 without
    // multi-selection), whether a filter pass removed records since the last load, and the
    // three as "共 N 条 · 已选 M 条 · 已筛选". OnCountsChanged follows every change of them.
    std::int64_t RecordCount() const;
    int SelectedCount() const;
    bool Filtered() const { return m_filtered; }
    QString CountsText() const;
    TEvent<void(TBaseListFrame *sender)> OnCountsChanged;

    // The columns' widths, order and visibility and the sort, remembered per list in the user's
    // settings file (IniFilename) under this key: setting it restores what was stored (set it
    // once the columns are configured); a resize, a fit, a column-menu choice, a sort and the
    // frame's end store them. Empty (the default): nothing is remembered.
    const std::string &LayoutKey() const { return m_layoutKey; }
    void setLayoutKey(std::string key);
    void RestoreLayout();
    void SaveLayout();  // raises when the settings file cannot be written

    // The selected NodeIDs in selection order; nullptr while multi-selection is off. The
    // commands act on the first entry only; a host may act on all of them.
    const TVariantList *SelectedNodes() const { return m_selectedNodes.get(); }
    // Where a Shift+click range starts (a record number), -1 for none.
    std::int32_t RangeAnchor() const { return m_rangeAnchor; }

    // The sort RefreshData will give the rows of the next reload ("" for none). A loader that
    // sorts its rows so on its worker (Recordset::setSort) leaves the user-interface thread
    // nothing to sort at the hand-over; should the user sort otherwise meanwhile, the frame
    // sorts again itself.
    std::string ReloadSort();

    // Key-field names split from LookField, in its order.
    const std::vector<std::string> &KeyFields() const { return m_keyFields; }
    // Whether keys are read from a clone of the ADO recordset (decided by RefreshData).
    bool KeysFromRecordset() const { return m_keysFromRecordset; }

    // Asks the owner through OnRefresh to (re)load, binds what it returns to dsData and makes
    // the record with key `nodeID` current; Null keeps the record that was current. Nothing
    // happens without an OnRefresh handler.
    virtual void RefreshData(const Variant &nodeID);
    void RefreshData();

    // Where the user is in the list: the current record's and the top row's keys (Null for
    // none). A reload through RefreshData keeps both; an owner that binds new data itself
    // saves the place before and restores it after.
    struct TListPlace {
        Variant current;
        Variant top;
    };
    TListPlace SavePlace() const;
    // Makes the saved current record current and scrolls its top row back to the top, each
    // as long as it is still there; what is gone leaves the cursor and the top as they are.
    void RestorePlace(const TListPlace &place);

    // The key of the bound dataset's current record; Null without an open, non-empty dataset or
    // with LookField empty.
    Variant GetNodeID() const;
    // The key of the current record of `dataSet`, or of the current row of `recordset` when
    // that is given instead.
    Variant ReadNodeID(TDataSet *dataSet, const Recordset *recordset) const;

    // The first column showing `fieldName` (letter case ignored); with `create`, a new column
    // for it at the end when there is none; otherwise nullptr.
    TColumnEh *FindColumn(std::string_view fieldName, bool create);
    // Configures a column from a specification such as "title=账套,align=left,width=200".
    void ApplyColumnSpec(TColumnEh *column, std::string_view spec);

    // Brings the frame to the front (focus, and its shortcuts before those of other frames of
    // the same window) or sends it to the back. Hosts that switch between frames call it; the
    // frame calls it itself when it is shown while its window is active (a tab or page switch),
    // and gives its shortcuts priority whenever the focus enters it.
    virtual void SetZOrder(bool topMost);
    void BringToFront() { SetZOrder(true); }
    void SendToBack() { SetZOrder(false); }

    // Grid handlers, bound at construction.
    void DBGridEh1GetCellParams(TDBGridEh *sender, TColumnEh *column, TFont &font,
                                QColor &background, TGridDrawState state);
    void DBGridEh1DrawColumnCell(TDBGridEh *sender, QPainter &canvas, const QRect &rect,
                                 int dataCol, TColumnEh *column, TGridDrawState state);
    void DBGridEh1KeyDown(TDBGridEh *sender, int &key, TShiftState shift);
    // With MultiSelect: Space toggles the current record, Shift with Up, Down, PgUp, PgDn, Home
    // or End moves and selects the range from the anchor, Ctrl+A selects all, each through
    // OnCanSelect as the mouse's presses. Returns whether the key was used.
    bool SelectionKey(int key, TShiftState shift);
    void GridListDblClick(TDBGridEh *sender);
    void DBGridEh1TitleBtnClick(TDBGridEh *sender, int acol, TColumnEh *column);
    // Multi-selection hooks, installed while MultiSelect is on.
    void SelectColumnGetCellParams(TColumnEh *sender, bool editMode, TColCellParamsEh &params);
    void DBGridEh1TitleClick(TColumnEh *column);
    void DBGridEh1MouseDown(TDBGridEh *sender, TMouseButton button, TShiftState shift, int x,
                            int y);

    // The column-visibility menu: hooked into the popup menu's opening, and each column entry's
    // click.
    void PopupMenu1Popup(QObject *sender);
    void ColVisibilityItemClick(QObject *sender);

    // Command handlers, bound to the actions of ActionList1.
    void acAddExecute(QObject *sender);
    void acOpenExecute(QObject *sender);
    void acEditExecute(QObject *sender);
    void acDelExecute(QObject *sender);
    void acUndoExecute(QObject *sender);
    void acVerifyExecute(QObject *sender);
    void acUnVerifyExecute(QObject *sender);
    void acRefreshExecute(QObject *sender);
    void acFindExecute(QObject *sender);
    void acCloseExecute(QObject *sender);
    void acSelectUpdate(QObject *sender);
    void acFindUpdate(QObject *sender);

    // The table commands. Copy puts the selected records (the current one when none is selected)
    // on the clipboard as tab-separated text and as an HTML table, titles first, texts as
    // shown. Export asks for a file and writes every record of the list, as filtered and
    // sorted, with progress and a cancel button.
    void acCopyRowsExecute(QObject *sender);
    void acExportExecute(QObject *sender);
    void acTableUpdate(QObject *sender);
    // The records copy takes, as record numbers in the grid's order.
    std::vector<std::int64_t> RowsToCopy() const;
    // Writes the list's visible columns and all its records to `path` (.xlsx or .csv); no
    // window is shown. Also what the export command runs once it has its file.
    ExportResult ExportToFile(const QString &path, const ExportProgress &progress = {});

    // The filter command's rules: one condition on a record's field text, and a lookup
    // column's keys (each followed by ";") whose captions satisfy a condition.
    bool MatchCondition(const std::string &value, const std::string &fieldText,
                        const std::string &opCode, bool isDate) const;
    void MatchPickListKeys(TDBGridEh *grid, int column, const std::string &value,
                           const std::string &opCode, std::string &keys) const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void createComponents();
    void createCountsLink();
    // The stored sort, once a dataset that can take it is bound.
    void applySavedSort();
    void saveLayoutQuietly() noexcept;
    // Raises OnCountsChanged; the selection's paths call selectionChanged (which also repaints)
    // after each change.
    void countsChanged();
    void selectionChanged();
    void createActions();
    void createMenu();
    void bindGridHandlers();
    bool CheckKeysFromRecordset(TDataSet *dataSet) const;
    // RefreshData without keeping the top row.
    void reloadKeepingCurrent(const Variant &nodeID);
    // The key of the top row's record; Null for none.
    Variant topNodeID() const;
    // Scrolls the record with key `top` to the top row, the cursor staying where it is.
    void restoreTop(const Variant &top);
    // While keys are read from the recordset: a read-only clone of the bound dataset's
    // recordset in its filter and sort, so positions are record numbers; otherwise nullptr.
    std::shared_ptr<Recordset> keyClone() const;
    // Drops from the selection what the reloaded data no longer holds; nothing while
    // multi-selection is off.
    void SyncSelectedNodes();
    // OnCanSelect's answer for `nodeID` (True without a handler).
    bool canSelect(const Variant &nodeID) const;
    void toggleSelected(const Variant &nodeID);
    // Selects, in the grid's order, the records numbered lo..hi that may be selected.
    void selectRange(std::int64_t lo, std::int64_t hi);
    void selectAll();
    // The target of a command: rule A (view, edit) falls back to the current record when
    // nothing is selected; rule B (delete and the verification commands) does not.
    Variant commandTarget(bool fallBackToCurrent) const;
    // Runs an edit-style event on the target and reloads on True.
    void runNodeCommand(const TEditNodeEvent &event, bool fallBackToCurrent);
    void runMenuDefault(TMenuItem *item, TAction *fallback);
    void updateVerifyActions();
    QString idText() const { return QString::fromStdString(m_id); }
    void setIDText(const QString &id) { m_id = id.toStdString(); }
    QString lookFieldText() const { return QString::fromStdString(m_lookField); }
    void setLookFieldText(const QString &text) { setLookField(text.toStdString()); }
    int verifyModeBits() const;
    void setVerifyModeBits(int bits);
    void moveActionListsToFront();
    void paintCellText(TDBGridEh *sender, QPainter &canvas, const QRect &rect, TColumnEh *column);
    void paintCellCheckBox(TDBGridEh *sender, QPainter &canvas, const QRect &rect,
                           TColumnEh *column);

    std::unique_ptr<Ui::BaseListFrame> m_ui;
    TDBGridEh *m_grid = nullptr;  // Owned (child widget).
    std::unique_ptr<TDataSource> m_dsData;
    TPopupMenu *m_popupMenu = nullptr;      // Owned (child).
    TActionList *m_actionList = nullptr;    // Owned (child).
    TActionList *m_tableActions = nullptr;  // Owned (child).
    TImageList *m_imageList = nullptr;      // Owned (child).
    TAction *m_acAdd = nullptr, *m_acOpen = nullptr, *m_acEdit = nullptr, *m_acDel = nullptr,
            *m_acUndo = nullptr, *m_acVerify = nullptr, *m_acUnVerify = nullptr,
            *m_acRefresh = nullptr, *m_acFind = nullptr, *m_acClose = nullptr,
            *m_acCopyRows = nullptr, *m_acExport = nullptr;
    TMenuItem *m_nacOpen = nullptr, *m_nacVerify = nullptr, *m_nacSep1 = nullptr,
              *m_nacAdd = nullptr, *m_nacEdit = nullptr, *m_nacDel = nullptr, *m_nacUndo = nullptr,
              *m_nacSepCheck = nullptr, *m_nacUnVerify = nullptr, *m_nacSep2 = nullptr,
              *m_nacRefresh = nullptr, *m_nacFind = nullptr, *m_nacSepTable = nullptr,
              *m_nacCopyRows = nullptr, *m_nacExport = nullptr;

    // Frame state, in the frame's declaration order.
    bool m_multiSelectEx = false;
    TRefreshEvent m_onRefresh;
    TAddNodeEvent m_onAddNode;
    TEditNodeEvent m_onDelNode;
    TEditNodeEvent m_onEditNode;
    std::string m_lookField;  // normalised: names separated by ";"
    std::string m_id;
    bool m_sortEnabled = false;
    bool m_colVisibility = false;
    TEvent<void(QObject *sender)> m_savedOnPopup;  // the menu's own handler while it is hooked
    TEditNodeEvent m_onOpenNode;
    std::vector<std::string> m_keyFields;
    std::unique_ptr<TVariantList> m_selectedNodes;  // exists exactly while MultiSelect is on
    std::int32_t m_rangeAnchor = -1;                // record number where a range starts
    bool m_anchorFollowsCursor = false;  // moved by keys since: the next range starts there
    TCanSelectEvent m_onCanSelect;
    bool m_verifyEnabled = false;
    TVerifyModes m_verifyModes{vmUnVerify};
    TEditNodeEvent m_onVerifyNode;
    TEditNodeEvent m_onUndoNode;
    TEditNodeEvent m_onUnVerifyNode;
    TMultiSelectAction m_multiSelectAction;
    TColCellParamsEh m_cellParams;  // reused for every painted cell
    bool m_bShowSerialNO = false;
    bool m_keysFromRecordset = false;
    bool m_filtered = false;  // a filter pass removed records since the last load
    std::string m_layoutKey;
    std::string m_savedSort;  // restored, waiting for a dataset to sort
    std::string m_lastSort;   // the sort last seen, stored when the dataset has gone
    class CountsLink;
    std::unique_ptr<CountsLink> m_countsLink;  // last: it goes before the data source
};
