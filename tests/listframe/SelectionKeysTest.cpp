// Keyboard selection with MultiSelect on both dataset kinds: Space, Shift with the movement
// keys, Ctrl+A, through OnCanSelect as the mouse's presses; the current row's mark; a right
// click making its row current.

#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>

#include "ListFrameFixtures.h"
#include "hostapi/qvLib.h"
#include "platform/widgets/DBGridEh.h"

namespace {

using Keys = std::vector<int>;

// A shown frame with MultiSelect on, over rows with keys 1 to count. Key and record number are the
// same as long as nothing sorts the rows, so the tests use one number for both.
struct KeyFrame {
    TBaseListFrame frame;
    std::unique_ptr<TDataSet> data;
    // Read by the handler at each question, so a test can fill it after construction.
    Keys refused;

    explicit KeyFrame(Kind kind, int count = 10) {
        Keys keys(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            keys[static_cast<std::size_t>(i)] = i + 1;
        data = makeDataSet(kind, keys);
        frame.setLookField("l_ztbh");
        frame.FindColumn("l_ztbh", true);
        frame.FindColumn("vc_name", true);
        frame.setMultiSelect(true);
        // can turns false for a key in refused. The handler holds this, so the object must not be
        // copied or moved.
        frame.setOnCanSelect({this, [this](const Variant &id, bool &can) {
                                  can = std::none_of(refused.begin(), refused.end(),
                                                     [&](int key) { return id == Variant(key); });
                              }});
        frame.dsData()->setDataSet(data.get());
        frame.resize(500, 200);
        frame.show();
    }
    TDBGridEh *grid() { return frame.DBGridEh1(); }
    // SelectedNodes is null while MultiSelect is off, so call this only with it on. Keys are
    // sorted because the list's own order is not under test, and duplicates are kept so that a key
    // added twice fails the comparison.
    Keys selected() const {
        Keys keys;
        for (int i = 0; i < frame.SelectedNodes()->Count(); ++i)
            keys.push_back(static_cast<int>(frame.SelectedNodes()->Get(i).toInt()));
        std::sort(keys.begin(), keys.end());
        return keys;
    }
};

struct Press {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;

TEST(SelectionKeys, SpaceShiftMovementAndCtrlA) {
    struct Case {
        const char *name;
        int start;
        Keys refused;
        std::vector<Press> presses;
        Keys selected;
        int current;
    };
    // A Shift range runs from the anchor to the current record and follows each press: from 2,
    // down twice gives 2 to 4, and one up leaves 2 to 3. A plain move takes the anchor along and
    // the next range replaces what was selected, so Space on 2, Down, Shift+Down ends with 3 and 4
    // only.
    const Case cases[] = {
        {"Space toggles", 3, {}, {{Qt::Key_Space, kNone}}, {3}, 3},
        {"Space twice", 3, {}, {{Qt::Key_Space, kNone}, {Qt::Key_Space, kNone}}, {}, 3},
        {"Space on a refused record", 3, {3}, {{Qt::Key_Space, kNone}}, {}, 3},
        {"Shift+Down twice", 2, {}, {{Qt::Key_Down, kShift}, {Qt::Key_Down, kShift}}, {2, 3, 4}, 4},
        {"back up shrinks the range",
         2,
         {},
         {{Qt::Key_Down, kShift}, {Qt::Key_Down, kShift}, {Qt::Key_Up, kShift}},
         {2, 3},
         3},
        {"above the anchor", 5, {}, {{Qt::Key_Up, kShift}, {Qt::Key_Up, kShift}}, {3, 4, 5}, 3},
        {"Shift+End", 8, {}, {{Qt::Key_End, kShift}}, {8, 9, 10}, 10},
        {"Shift+Home", 3, {}, {{Qt::Key_Home, kShift}}, {1, 2, 3}, 1},
        {"a range skips refused records",
         2,
         {4},
         {{Qt::Key_End, kShift}},
         {2, 3, 5, 6, 7, 8, 9, 10},
         10},
        {"the anchor follows plain movement",
         2,
         {},
         {{Qt::Key_Space, kNone}, {Qt::Key_Down, kNone}, {Qt::Key_Down, kShift}},
         {3, 4},
         4},
        {"Ctrl+A", 4, {6}, {{Qt::Key_A, Qt::ControlModifier}}, {1, 2, 3, 4, 5, 7, 8, 9, 10}, 4},
    };
    for (const Kind kind : {Kind::Ado, Kind::Mem}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(kind == Kind::Ado ? "ADO: " : "non-ADO: ") + c.name);
            // A new frame for each case, so no anchor or selection carries over.
            KeyFrame f(kind);
            f.refused = c.refused;
            f.data->setRecNo(c.start);
            // Clearing comes after the move, so what is selected at the end comes from the key
            // presses alone. The accessor returns a const list, hence the cast.
            const_cast<TVariantList *>(f.frame.SelectedNodes())->Clear();
            for (const Press &press : c.presses)
                QTest::keyClick(f.grid(), press.key, press.modifiers);
            EXPECT_EQ(f.selected(), c.selected);
            EXPECT_EQ(f.data->RecNo(), c.current);
        }
    }
}

TEST(SelectionKeys, PageKeysMoveByAPageAndKeysWithoutMultiSelectOnlyMove) {
    for (const Kind kind : {Kind::Ado, Kind::Mem}) {
        KeyFrame f(kind, 100);
        const int page = f.grid()->PageRowCount();
        ASSERT_GT(page, 1);
        f.data->setRecNo(1);
        const_cast<TVariantList *>(f.frame.SelectedNodes())->Clear();
        QTest::keyClick(f.grid(), Qt::Key_PageDown, kShift);
        EXPECT_EQ(f.data->RecNo(), 1 + page);
        // Both ends belong to the range: a page of 5 goes from record 1 to 6 and selects six keys.
        EXPECT_EQ(f.selected().size(), static_cast<std::size_t>(page + 1));

        // Without MultiSelect, Shift+Down is a plain move by one and Space does nothing, hence 2 +
        // page.
        f.frame.setMultiSelect(false);
        QTest::keyClick(f.grid(), Qt::Key_Down, kShift);
        QTest::keyClick(f.grid(), Qt::Key_Space, kNone);
        EXPECT_EQ(f.data->RecNo(), 2 + page);
        EXPECT_EQ(f.frame.SelectedNodes(), nullptr);
    }
}

TEST(SelectionKeys, CountsFollowEverySelectionChangeAndReload) {
    for (const Kind kind : {Kind::Ado, Kind::Mem}) {
        QString told;  // outlives the frame, which may still tell as it goes
        KeyFrame f(kind);
        f.frame.OnCountsChanged = {&f, [&](TBaseListFrame *frame) { told = frame->CountsText(); }};
        f.data->setRecNo(2);
        const_cast<TVariantList *>(f.frame.SelectedNodes())->Clear();
        // The steps build on each other: Space selects record 2, Shift+Down adds record 3, Ctrl+A
        // takes all ten.
        const std::pair<Press, const char *> steps[] = {
            {{Qt::Key_Space, kNone}, "共 10 条 · 已选 1 条"},
            {{Qt::Key_Down, kShift}, "共 10 条 · 已选 2 条"},
            {{Qt::Key_A, Qt::ControlModifier}, "共 10 条 · 已选 10 条"},
        };
        for (const auto &[press, text] : steps) {
            QTest::keyClick(f.grid(), press.key, press.modifiers);
            EXPECT_EQ(told, QString::fromUtf8(text));
        }
        auto other = makeDataSet(kind, {1, 2, 3});
        // Of the ten selected keys just 1 to 3 exist in the new rows, so the reload must drop the
        // other seven before it tells the counts.
        f.frame.setOnRefresh({&f, [&](TDataSet *&dataSet) { dataSet = other.get(); }});
        f.frame.RefreshData();
        EXPECT_EQ(told, QStringLiteral("共 3 条 · 已选 3 条"));
        f.frame.setMultiSelect(false);
        EXPECT_EQ(told, QStringLiteral("共 3 条 · 已选 0 条"));
        // Locals go in reverse order, so the new dataset would be destroyed while the frame still
        // has it bound.
        f.frame.dsData()->setDataSet(nullptr);  // before `other` goes
    }
}

TEST(SelectionKeys, CurrentRowMarkedAndRightClickMakesItsRowCurrent) {
    KeyFrame f(Kind::Ado);
    f.data->setRecNo(3);
    const_cast<TVariantList *>(f.frame.SelectedNodes())->Clear();
    const QImage shot = f.grid()->grab().toImage();
    const QColor mark = f.grid()->palette().color(QPalette::Highlight);
    const int col = f.grid()->DataColToGridCol(f.frame.FindColumn("vc_name", false)->Index());
    auto topEdge = [&](int recNo) {
        // Turns a record number into a grid row: with record 1 on top, record 3 is row 3, as row 0
        // is the title.
        const QRect cell =
            f.grid()->CellRect(col, recNo - static_cast<int>(f.grid()->TopRecNo()) + 1);
        return shot.pixelColor(cell.center().x(), cell.top());
    };
    EXPECT_EQ(topEdge(3), mark);
    EXPECT_NE(topEdge(2), mark);

    const QRect row5 = f.grid()->CellRect(col, 5 - static_cast<int>(f.grid()->TopRecNo()) + 1);
    // CellRect is in grid coordinates, but the click goes to the viewport, so the point is mapped.
    QTest::mouseClick(f.grid()->viewport(), Qt::RightButton, {},
                      f.grid()->viewport()->mapFrom(f.grid(), row5.center()));
    EXPECT_EQ(f.data->RecNo(), 5);
    EXPECT_TRUE(f.selected().empty());  // a right click selects nothing
}

}  // namespace
