/*
 * Checks the find command, which offers the visible columns in a condition dialog and then removes
 * the records that fail the chosen conditions. A fake dialog, supplied through the dialog factory,
 * records what it is offered and returns scripted rows, while a wait-form hook logs the messages
 * shown during the pass. Most cases run on both an ADO and an in-memory data set and compare the
 * keys that remain. Factory and hook are shared beyond one frame, so the list fixture installs and
 * clears them.
 */
#include <gtest/gtest.h>

#include "ListFrameFixtures.h"
#include "hostapi/keloLib.h"
#include "listframe/FilterDialog.h"
#include "platform/data/OleDate.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/DBGridEh.h"

namespace {

// Stands in for the condition dialog: records what the command offers and answers with the
// rows a test states.
struct Script {
    // What the dialog's ShowModal returns: 1 lets the filter run, 2 cancels it.
    int result = 1;
    std::vector<TFilterRowInput> rows;
    std::vector<std::pair<std::string, std::string>> offered;
    std::vector<std::string> types;
    int created = 0;
    int setUp = 0;
};

// Holds a reference to the script, which must outlive the dialog; the results stay readable there
// after the command has let go of the dialog.
class FakeDialog : public TFilterConditionDialog {
public:
    explicit FakeDialog(Script &script) : m_script(script) { ++script.created; }
    std::vector<std::string> &FieldTypes() override { return m_types; }
    void addField(const std::string &caption, const std::string &fieldName) override {
        m_script.offered.emplace_back(caption, fieldName);
    }
    void zd1Change() override { ++m_script.setUp; }
    int ShowModal() override {
        // Copied at the moment of showing, when the command has finished filling in the types,
        // because the dialog's own list goes away with it.
        m_script.types = m_types;
        return m_script.result;
    }
    int RowCount() const override { return static_cast<int>(m_script.rows.size()); }
    TFilterRowInput row(int n) const override {
        // Rows are numbered from 1; at() throws if the command asks for one beyond the scripted
        // rows.
        return m_script.rows.at(static_cast<std::size_t>(n - 1));
    }

private:
    Script &m_script;
    std::vector<std::string> m_types;
};

// The field is a position among the offered columns, not a grid index: 0 is vc_name, 1 l_errCode,
// 2 en_amount and 3 d_date. Text, number and date stand for the row's three value editors.
TFilterRowInput row(int field, const char *op, const char *text, const char *number = "",
                    const char *date = "") {
    return {field, op, text, number, date};
}

// Account sets: l_ztbh, vc_name, l_errCode (a lookup column: 0 正常, 1 警告, 2 错误),
// en_amount, d_date; behind them a hidden column and a check-box column that are never
// offered.
struct FilterList {
    TBaseListFrame frame;
    std::unique_ptr<TDataSet> data;
    Script script;
    std::vector<std::string> waitEvents;
    bool disabledDuringPass = true;

    explicit FilterList(bool ado) {
        // Record k gets the date k days after 1 December, the amount k times 500 and the code k
        // modulo 3. Record 4, for example, is dated 5 December with 2000 and code 1.
        const double day = *encodeOleDate({2026, 12, 1});
        if (ado) {
            auto rs = Recordset::create({{"l_ztbh", RsType::Integer},
                                         {"vc_name", RsType::Text},
                                         {"l_errCode", RsType::Integer},
                                         {"en_amount", RsType::Double},
                                         {"d_date", RsType::Date}});
            for (int k = 1; k <= 6; ++k)
                rs->appendRow(
                    {k, "账套" + std::to_string(k), k % 3, k * 500.0, Variant::fromDate(day + k)});
            data = adoDataSet(rs);
        } else {
            auto memory = std::make_unique<TMemDataSet>();
            memory->setFields({{"l_ztbh", ftInteger},
                               {"vc_name", ftWideString},
                               {"l_errCode", ftInteger},
                               {"en_amount", ftFloat},
                               {"d_date", ftDate}});
            for (int k = 1; k <= 6; ++k)
                memory->appendRow(
                    {k, "账套" + std::to_string(k), k % 3, k * 500.0, Variant::fromDate(day + k)});
            memory->Open();
            data = std::move(memory);
        }
        frame.setLookField("l_ztbh");
        frame.setbShowSerialNO(true);  // a column without a field
        frame.ApplyColumnSpec(frame.FindColumn("vc_name", true), "title=账套");
        TColumnEh *code = frame.FindColumn("l_errCode", true);
        frame.ApplyColumnSpec(code, "title=来源");
        // Keys and captions pair up by position, so key 1 shows as 警告.
        code->KeyList().setCommaText("0,1,2");
        code->PickList().setCommaText("正常,警告,错误");
        frame.ApplyColumnSpec(frame.FindColumn("en_amount", true), "title=金额");
        frame.ApplyColumnSpec(frame.FindColumn("d_date", true), "title=日期");
        frame.FindColumn("l_ztbh", true)->setVisible(false);
        // The key column is both hidden and a check-box column, yet it stays in the data set,
        // where keys() reads it.
        frame.ApplyColumnSpec(frame.FindColumn("l_ztbh", true), "checkbox=1");
        frame.dsData()->setDataSet(data.get());

        // The factory and the hook below capture this object, so the destructor has to clear them
        // before the members go.
        setFilterDialogFactory([this] { return std::make_unique<FakeDialog>(script); });
        WaitFormHook hook;
        hook.show = [this](const std::string &text) { waitEvents.push_back(text); };
        hook.close = [this] { waitEvents.push_back("<close>"); };
        hook.progress = [this](std::int64_t done, std::int64_t total) {
            // Stays true only if the data set's controls were disabled at every progress report,
            // not just at the last one.
            disabledDuringPass = disabledDuringPass && data->ControlsDisabled();
            if (done == total)
                waitEvents.push_back("<progress done>");
        };
        SetWaitFormHook(hook);
    }
    ~FilterList() {
        SetWaitFormHook({});
        setFilterDialogFactory({});
    }
    // Walks the whole data set and leaves it at the end, so a test that depends on the current
    // record must set it again afterwards.
    std::vector<int> keys() {
        std::vector<int> out;
        for (data->First(); !data->Eof(); data->Next())
            out.push_back(static_cast<int>(data->FieldByName("l_ztbh").AsInteger()));
        return out;
    }
    void find() { frame.acFindExecute(frame.acFind()); }
};

// The parameter picks the data set: true for ADO, false for the in-memory one.
class FilterCommand : public ::testing::TestWithParam<bool> {};

TEST_P(FilterCommand, OffersTheVisibleFieldColumnsWithTheirTypes) {
    FilterList list(GetParam());
    list.script.result = 2;
    list.find();
    EXPECT_EQ(list.script.offered,
              (std::vector<std::pair<std::string, std::string>>{{"账套", "vc_name"},
                                                                {"来源", "l_errCode"},
                                                                {"金额", "en_amount"},
                                                                {"日期", "d_date"}}));
    // One entry longer than the grid has columns; the lookup column counts as text.
    EXPECT_EQ(list.script.types,
              (std::vector<std::string>{"string", "string", "number", "date", "", "", ""}));
    // The dialog must be set up exactly once, even when the user then cancels.
    EXPECT_EQ(list.script.setUp, 1);
    // Cancel: nothing touched, no wait form.
    EXPECT_EQ(list.keys().size(), 6u);
    EXPECT_TRUE(list.waitEvents.empty());
}

TEST_P(FilterCommand, RemovesTheRecordsThatFailAnyRow) {
    FilterList list(GetParam());
    // Starts on a record that the filter will remove, so the pass cannot rely on the current
    // record surviving.
    list.data->setRecNo(2);
    // All rows must hold. The name condition fits all six records, amounts above 1,000.00 leave 3
    // to 6, and dates before 6 December leave 1 to 4, so 3 and 4 remain. The amount of record 2
    // and the date of record 5 equal the limits and are dropped.
    list.script.rows = {row(0, "4", "账套"), row(2, "6", "", "1,000.00"),
                        row(3, "7", "", "", "2026-12-06")};
    list.find();
    EXPECT_EQ(list.keys(), (std::vector<int>{3, 4}));
    EXPECT_EQ(list.waitEvents,
              (std::vector<std::string>{"正在努力为您筛选数据，请稍候...", "<progress done>",
                                        "筛选数据成功", "<close>"}));
    EXPECT_TRUE(list.disabledDuringPass);
    EXPECT_FALSE(list.data->ControlsDisabled());

    // A second filter works on what the first one left.
    list.script.rows = {row(0, "3", "4")};
    list.find();
    EXPECT_EQ(list.keys(), (std::vector<int>{4}));
}

TEST_P(FilterCommand, ALookupColumnMatchesItsCaptions) {
    FilterList list(GetParam());
    // Captions containing "告" or "误": 警告 (1) and 错误 (2); the value editor of the row
    // does not matter, the text box does.
    list.script.rows = {row(1, "5", "正常", "99")};
    // Caption 正常 belongs to key 0, which records 3 and 6 carry, so those two go. The number 99 in
    // the row plays no part.
    list.find();
    EXPECT_EQ(list.keys(), (std::vector<int>{1, 2, 4, 5}));
    list.script.rows = {row(1, "0", "错误")};
    list.find();
    EXPECT_EQ(list.keys(), (std::vector<int>{2, 5}));

    // The result replaces the old text instead of adding to it. Only 警告, key 1, contains 告, so the
    // operator that excludes it yields keys 0 and 2, each followed by a semicolon. A column index
    // outside the grid gives an empty result.
    std::string keys = "stale";
    TColumnEh *code = list.frame.FindColumn("l_errCode", false);
    list.frame.MatchPickListKeys(list.frame.DBGridEh1(), code->Index(), "告", "5", keys);
    EXPECT_EQ(keys, "0;2;");
    list.frame.MatchPickListKeys(list.frame.DBGridEh1(), 99, "告", "5", keys);
    EXPECT_EQ(keys, "");
}

TEST_P(FilterCommand, AnEmptyResultEmptiesTheList) {
    FilterList list(GetParam());
    list.script.rows = {row(0, "2", "")};  // "开头是" with an empty value: nothing
    list.find();
    EXPECT_TRUE(list.data->IsEmpty());
    list.find();  // nothing left to filter: no dialog
    EXPECT_EQ(list.script.created, 1);
}

INSTANTIATE_TEST_SUITE_P(BothDataSetKinds, FilterCommand, ::testing::Values(true, false),
                         [](const auto &info) { return info.param ? "ADO" : "Memory"; });

TEST(FilterCommandPreconditions, WithoutDataColumnsOrDialogNothingOpens) {
    FilterList list(true);
    // Neither a missing nor a closed data set gets as far as creating a dialog.
    list.frame.dsData()->setDataSet(nullptr);
    list.find();
    list.frame.dsData()->setDataSet(list.data.get());
    list.data->Close();
    list.find();
    EXPECT_EQ(list.script.created, 0);

    TBaseListFrame bare;  // no columns
    auto data = adoDataSet(accountRows(3));
    bare.dsData()->setDataSet(data.get());
    bare.acFindExecute(nullptr);
    EXPECT_EQ(list.script.created, 0);

    // Every column hidden: no field to offer, no dialog shown.
    list.data = adoDataSet(accountRows(3));
    // The assignment above destroyed the previous data set, so the frame has to be given the new
    // one.
    list.frame.dsData()->setDataSet(list.data.get());
    for (const auto &column : list.frame.DBGridEh1()->Columns())
        column->setVisible(false);
    list.find();
    // The dialog is created before the command learns that there is no column to offer, so the
    // count rises to 1 although no filtering follows.
    EXPECT_EQ(list.script.created, 1);
    EXPECT_TRUE(list.waitEvents.empty());
    // Without a factory the command has to return quietly; the count stays at 1.
    setFilterDialogFactory({});
    list.find();
    EXPECT_EQ(list.script.created, 1);
}

// FindEnabled goes together with the command's execute handler: switching it off detaches the
// handler, and switching it on makes the property true again.
TEST(FilterCommandPreconditions, FindEnabledAttachesAndDetachesTheCommand) {
    TBaseListFrame frame;
    EXPECT_TRUE(frame.FindEnabled());
    frame.setFindEnabled(false);
    EXPECT_FALSE(frame.FindEnabled());
    EXPECT_FALSE(frame.acFind()->HasExecute());
    frame.setFindEnabled(true);
    EXPECT_TRUE(frame.FindEnabled());
}

// The counts a status bar shows follow the filter pass; a pass that keeps all is no filter.
TEST_P(FilterCommand, CountsTellWhetherAPassRemovedRecords) {
    QString told;  // outlives the frame, which may still tell as it goes
    FilterList list(GetParam());
    list.frame.OnCountsChanged = {&list,
                                  [&](TBaseListFrame *frame) { told = frame->CountsText(); }};
    list.script.rows = {row(0, "99", "")};  // no operator: keeps every record
    list.find();
    EXPECT_FALSE(list.frame.Filtered());
    // Only record 1 has 账套1 in its name, so five of six records go and the list counts as
    // filtered.
    list.script.rows = {row(0, "4", "账套1")};
    list.find();
    EXPECT_TRUE(list.frame.Filtered());
    EXPECT_EQ(told, QStringLiteral("共 1 条 · 已选 0 条 · 已筛选"));
    EXPECT_EQ(list.frame.RecordCount(), 1);
}

}  // namespace
