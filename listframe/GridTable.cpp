/*
 * Reads the grid's visible columns record by record into typed cells for copying and export. The
 * constructor decides once per column how its cells are made: from the record number, from the
 * column's own handler, or from the field's value. fill then follows that choice for each row, and
 * rows() wraps it for an exporter that counts from 0. A Watch listens to the data source from
 * construction on, and after any change it hears, fill throws instead of reading.
 */
#include "listframe/GridTable.h"

#include <stdexcept>

#include "listframe/BaseListFrame.h"
#include "platform/data/AsciiFold.h"
#include "platform/widgets/DBGridEh.h"
#include "platform/widgets/TextBuffer.h"

namespace {

// A column with both a pick list and a key list shows captions in place of its stored codes, so
// even an integer field counts as text there.
ExportCellKind kindOfField(const TField *field, const TColumnEh &column) {
    if (!field || (!column.PickList().Empty() && !column.KeyList().Empty()))
        return ExportCellKind::Text;
    switch (field->DataType()) {
        case ftDate:
        case ftTime:
        case ftDateTime:
            return ExportCellKind::Date;
        default:
            return IsNumericFieldType(field->DataType()) ? ExportCellKind::Number
                                                         : ExportCellKind::Text;
    }
}

}  // namespace

// Hears every change of the data source's dataset: contents, opening, closing, rebinding.
class TGridTable::Watch : public TDataLink {
public:
    explicit Watch(TDataSource *source) : m_source(source) {
        if (m_source)
            m_source->addLink(this);
    }
    // The source keeps a bare pointer to this link, so it has to be taken off before the link
    // dies.
    ~Watch() override {
        if (m_source)
            m_source->removeLink(this);
    }
    Watch(const Watch &) = delete;
    Watch &operator=(const Watch &) = delete;
    // The flag is never reset: after one change the table stays unusable and a new one must be
    // built.
    void activeChanged() override { m_changed = true; }
    void dataSetChanged() override { m_changed = true; }
    bool changed() const { return m_changed; }

private:
    TDataSource *m_source;  // Not owned.
    bool m_changed = false;
};

TGridTable::TGridTable(TDBGridEh *grid)
    : m_grid(grid),
      m_dataSet(grid->ActiveDataSet()),
      m_watch(std::make_unique<Watch>(grid->DataSource())) {
    for (const auto &column : grid->Columns()) {
        if (!column->Visible() || column->FieldName() == kSelectField)
            continue;
        Source source;
        source.column = column.get();
        source.field = column->Field();
        // The serial number is tested first, so that column shows the record number even if it
        // also has a handler. A handler column keeps the default kind Text, since what it writes
        // need not match its field.
        if (equalsIgnoringAsciiCase(column->FieldName(), kSerialNoField)) {
            source.mode = Mode::Serial;
            source.kind = ExportCellKind::Number;
        } else if (column->OnGetCellParams.assigned()) {
            source.mode = Mode::Handler;
        } else {
            source.kind = kindOfField(source.field, *column);
        }
        m_sources.push_back(source);
        m_columns.push_back({column->Title().Caption().toStdString(), column->Width()});
    }
    m_rowCount = m_dataSet ? m_dataSet->RecordCount() : 0;
    // Both vectors get their final size here. The cells refer to the strings in m_texts, which
    // therefore must not be moved by a later resize.
    m_values.resize(m_sources.size());
    m_texts.resize(m_sources.size());
}

TGridTable::~TGridTable() = default;

void TGridTable::fill(std::int64_t recNo, std::vector<ExportCell> &cells) {
    // The row count is compared as well as the flag, which catches a dataset that grew or shrank
    // without the link being told.
    if (m_watch->changed() || !m_dataSet || !m_dataSet->Active() ||
        m_dataSet->RecordCount() != m_rowCount)
        throw std::runtime_error("列表的数据已经改变（重新加载或筛选），请重新操作");
    cells.resize(m_sources.size());
    // The record is made active for this row only, as the grid does for a painted row.
    const TActiveRecordScope scope(*m_dataSet, recNo);
    for (std::size_t i = 0; i < m_sources.size(); ++i) {
        const Source &source = m_sources[i];
        ExportCell &cell = cells[i];
        std::string &text = m_texts[i];
        switch (source.mode) {
            case Mode::Serial: {
                // A signed 64-bit number needs at most 20 characters, a sign and 19 digits, so 24
                // are enough.
                char digits[24];
                text.assign(FormatInteger(recNo, digits, sizeof digits));
                cell = {ExportCellKind::Number, static_cast<double>(recNo), text};
                break;
            }
            case Mode::Handler: {
                // m_params is shared by all handler columns and rows, so it is filled for this
                // column before the handler gets to change it.
                source.column->FillColCellParams(m_params);
                source.column->GetColCellParams(false, m_params);
                const QByteArray utf8 = m_params.Text.toUtf8();
                text.assign(utf8.constData(), static_cast<std::size_t>(utf8.size()));
                cell = {text.empty() ? ExportCellKind::Empty : ExportCellKind::Text, 0, text};
                break;
            }
            case Mode::Value: {
                Variant &value = m_values[i];
                cell.text = source.column->DisplayTextUtf8(source.field, value, text);
                cell.number = 0;
                // An empty value may still have something to show. Its text is then kept as Text,
                // whatever the column's kind, and only a cell without text becomes Empty.
                if (value.isNullOrEmpty()) {
                    cell.kind = cell.text.empty() ? ExportCellKind::Empty : ExportCellKind::Text;
                    break;
                }
                cell.kind = source.kind;
                if (cell.kind == ExportCellKind::Text)
                    break;
                try {
                    cell.number = value.toFloat();
                } catch (const std::exception &) {
                    // number is still the 0 set above, and the text shown is kept.
                    cell.kind = ExportCellKind::Text;  // a text in a number field stays text
                }
                break;
            }
        }
    }
}

ExportRowSource TGridTable::rows() {
    ExportRowSource source;
    source.rowCount = m_rowCount;
    source.fill = [this](std::int64_t index, std::vector<ExportCell> &cells) {
        // The exporter's index 0 is record 1. The lambda holds this table's address, so the
        // returned source must not be used after the table is gone.
        fill(index + 1, cells);
    };
    return source;
}
