/*
 * Checks what a TDBGridEh reads and draws while it paints, mostly by rendering it into an image
 * while its events record what they see. Each fixture test opens the dataset, adds columns and
 * shows the grid before it sets a handler. Handlers capture the test's locals by reference and the
 * grid outlives those locals, so nothing may paint after a test's body has ended. Where the
 * scheduling of repaints or the route of an error matters, the test goes through real paint events
 * instead of an image. The last test covers the order in which data source, grid and dataset are
 * destroyed.
 */
#include <QImage>
#include <QPainter>
#include <QTest>
#include <set>

#include "platform/data/Exceptions.h"
#include "platform/widgets/ButtonControlPaint.h"
#include "tests/platform/widgets/GridFixture.h"

namespace {

class GridPainting : public GridFixture {
protected:
    // Renders the whole grid into an image, as a paint event would.
    QImage render() {
        QImage image(grid->size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels. White also counts as light where a test looks
        // for dark ones.
        image.fill(Qt::white);
        // Draws the widget and its children synchronously, so the cell events have run when this
        // returns.
        grid->render(&image);
        return image;
    }
    int fullRows() const {
        return (grid->viewport()->height() - grid->TitleHeight()) / grid->RowHeight();
    }
};

// The box shrinks to a cell smaller than 13 pixels, and an odd spare pixel goes to the left or
// top. A cell 30 wide leaves 17, of which 9 lie left of the box (109); one 18 high leaves 5, of
// which 3 lie above it (53).
TEST(CheckBoxRect, CentredThirteenPixelBox) {
    struct Case {
        int width;
        QRect expected;  // for a cell at (100, 50), 18 high
    };
    const Case cases[] = {
        {12, QRect(100, 53, 12, 13)},  // narrower than the box: as wide as the cell
        {13, QRect(100, 53, 13, 13)},  // exactly the box: at the left edge
        {14, QRect(101, 53, 13, 13)},  // even: half a pixel right of the centre
        {30, QRect(109, 53, 13, 13)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CheckBoxRect(QRect(100, 50, c.width, 18)), c.expected) << c.width;
    // Lower than the box: the height shrinks to 10 and the top stays at 0, while the width is
    // centred as before.
    EXPECT_EQ(CheckBoxRect(QRect(0, 0, 30, 10)), QRect(9, 0, 13, 10));
}

// Handlers look up fields that have no column at every cell; the answer follows the dataset,
// not an earlier paint.
TEST_F(GridPainting, FindDataFieldAnswersEveryCellOfAPaint) {
    open(20);
    addColumns({"id", "name"});
    show(300, 200);
    int cells = 0;
    int mismatches = 0;
    grid->OnGetCellParams =
        TEvent<void(TDBGridEh *, TColumnEh *, TFont &, QColor &, TGridDrawState)>(
            this, [&](TDBGridEh *sender, TColumnEh *, TFont &, QColor &, TGridDrawState) {
                ++cells;
                // The dataset's own lookup is the reference. The different case shows that field
                // names match regardless of case.
                if (sender->FindDataField("FLAG") != dataSet.FindField("flag") ||
                    sender->FindDataField("nosuch") != nullptr)
                    ++mismatches;
            });
    render();
    // More cells than one row of two columns, so the lookups were repeated across rows and the
    // zero below means something.
    EXPECT_GT(cells, 2);
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(grid->FindDataField("code"), dataSet.FindField("code"));  // outside a paint

    // A field pointer kept from an earlier paint would fail here: the answer is null while the
    // dataset is closed and follows the dataset again once it is reopened.
    dataSet.Close();
    EXPECT_EQ(grid->FindDataField("flag"), nullptr);
    dataSet.Open();
    render();
    EXPECT_EQ(mismatches, 0);
}

TEST_F(GridPainting, PaintsOnlyVisibleRowsWithEachRowActive) {
    open(100000);
    addColumns({"id", "name"});
    show(300, 200);
    dataSet.setRecNo(50000);
    // Sorted and keeping duplicates: each record is expected once per column, and the two ends
    // give the first and last painted record.
    std::multiset<std::int64_t> painted;
    int mismatches = 0;
    grid->OnGetCellParams =
        TEvent<void(TDBGridEh *, TColumnEh *, TFont &, QColor &, TGridDrawState)>(
            this, [&](TDBGridEh *sender, TColumnEh *column, TFont &, QColor &, TGridDrawState) {
                const std::int64_t recNo = sender->SumList().RecNo();
                painted.insert(recNo);
                // The painted row is the dataset's active record while it is painted.
                if (dataSet.RecNo() != recNo ||
                    (column->Index() == 0 && column->Field()->AsInteger() != recNo))
                    ++mismatches;
            });
    render();
    const int rows = grid->VisibleRowCount();
    ASSERT_GT(rows, 3);
    // Two columns per visible row: 10 rows would give 20 entries, running from TopRecNo to
    // TopRecNo + 9.
    EXPECT_EQ(painted.size(), static_cast<std::size_t>(rows * 2));
    EXPECT_EQ(*painted.begin(), grid->TopRecNo());
    EXPECT_EQ(*painted.rbegin(), grid->TopRecNo() + rows - 1);
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(dataSet.RecNo(), 50000);  // restored
    EXPECT_EQ(grid->SumList().RecNo(), 50000);
}

TEST_F(GridPainting, ShortDatasetPaintsItsRecordsOnly) {
    open(2);
    addColumns({"id"});
    show(300, 200);
    int calls = 0;
    grid->OnGetCellParams =
        TEvent<void(TDBGridEh *, TColumnEh *, TFont &, QColor &, TGridDrawState)>(
            this, [&](auto...) { ++calls; });
    render();
    // One column and two records give two calls; the title and the empty area below the last
    // record give none.
    EXPECT_EQ(calls, 2);
    dataSet.Close();
    calls = 0;
    render();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(grid->SumList().RecNo(), -1);
}

TEST_F(GridPainting, DisabledControlsStopRepaintsUntilTheLastEnable) {
    open(50);
    addColumns({"id"});
    show(300, 200);
    // Lets the paints caused by showing the window pass before the counting handler is set.
    QTest::qWait(20);
    int paints = 0;
    grid->OnGetCellParams =
        TEvent<void(TDBGridEh *, TColumnEh *, TFont &, QColor &, TGridDrawState)>(
            this, [&](TDBGridEh *, TColumnEh *, TFont &, QColor &, TGridDrawState state) {
                if (state.Contains(gdSelected))
                    ++paints;  // one selected cell per paint
            });
    // Delivers the pending repaint. Without it Qt would merge the updates of several moves into
    // one paint and the counts would be too low.
    auto settle = [] { QCoreApplication::processEvents(); };

    for (int i = 0; i < 3; ++i) {
        dataSet.Next();
        settle();
    }
    EXPECT_EQ(paints, 3);  // following the dataset: one repaint per move

    paints = 0;
    // Disabling nests: two calls here need two EnableControls() below before the grid follows the
    // dataset again.
    dataSet.DisableControls();
    dataSet.DisableControls();
    for (int i = 0; i < 5; ++i) {
        dataSet.Next();
        settle();
    }
    dataSet.Delete();
    settle();
    EXPECT_EQ(paints, 0);
    dataSet.EnableControls();
    settle();
    EXPECT_EQ(paints, 0);  // still disabled once
    dataSet.EnableControls();
    settle();
    // The five moves and the deletion made while disabled end in a single repaint.
    EXPECT_EQ(paints, 1);
}

TEST_F(GridPainting, DrawColumnCellGetsThePreparedPainter) {
    open(4);
    addColumns({"id", "name"});
    show(300, 200);
    grid->OnGetCellParams =
        TEvent<void(TDBGridEh *, TColumnEh *, TFont &, QColor &, TGridDrawState)>(
            this,
            [&](TDBGridEh *, TColumnEh *column, TFont &font, QColor &background, TGridDrawState) {
                // Colours alternate by record and bold by column, so a value carried over from a
                // neighbouring cell would show up as wrong.
                background = dataSet.RecNo() % 2 ? QColor(Qt::yellow) : QColor(Qt::cyan);
                font.Color = Qt::red;
                font.setBold(column->Index() == 1);
            });
    struct Seen {
        QColor brush;
        QColor pen;
        bool bold;
        int dataCol;
        std::int64_t recNo;
    };
    std::vector<Seen> seen;
    grid->OnDrawColumnCell =
        TEvent<void(TDBGridEh *, QPainter &, const QRect &, int, TColumnEh *, TGridDrawState)>(
            this, [&](TDBGridEh *sender, QPainter &canvas, const QRect &, int dataCol, TColumnEh *,
                      TGridDrawState) {
                seen.push_back({canvas.brush().color(), canvas.pen().color(), canvas.font().bold(),
                                dataCol, sender->SumList().RecNo()});
                // The next cell must still arrive with its own brush and pen, whatever is left
                // behind here.
                canvas.setPen(Qt::green);  // a handler may change the painter freely
                canvas.setBrush(Qt::NoBrush);
            });
    render();
    // Four records times two columns, one call per cell.
    ASSERT_EQ(seen.size(), 8u);
    for (const Seen &s : seen) {
        EXPECT_EQ(s.brush, s.recNo % 2 ? QColor(Qt::yellow) : QColor(Qt::cyan));
        EXPECT_EQ(s.pen, QColor(Qt::red));
        EXPECT_EQ(s.bold, s.dataCol == 1);
    }
}

TEST_F(GridPainting, ColumnParameterEventRunsAfterTheGridsAndItsTextIsPainted) {
    open(3);
    addColumns({"_SerialNO"}, 80);
    show(200, 150);
    std::vector<std::string> order;
    grid->OnGetCellParams =
        TEvent<void(TDBGridEh *, TColumnEh *, TFont &, QColor &, TGridDrawState)>(
            this, [&](TDBGridEh *, TColumnEh *, TFont &, QColor &background, TGridDrawState) {
                order.push_back("grid");
                background = Qt::white;
            });
    grid->Columns()[0]->OnGetCellParams = TEvent<void(TColumnEh *, bool, TColCellParamsEh &)>(
        this, [&](TColumnEh *, bool editMode, TColCellParamsEh &params) {
            order.push_back(editMode ? "edit" : "column");
            // Full blocks in black on white make an unbroken dark band that is easy to find in the
            // image.
            params.Text = QStringLiteral("█████");
            params.Font.Color = Qt::black;
        });
    const QImage image = render();
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[0], "grid");
    EXPECT_EQ(order[1], "column");
    // The text written by the column's event is what the grid draws.
    const QRect cell = grid->CellRect(1, 1);
    int dark = 0;
    // Counts the dark pixels along the cell's middle line; each comparison adds 0 or 1.
    for (int x = cell.left(); x <= cell.right(); ++x)
        dark += qGray(image.pixel(x, cell.center().y())) < 100;
    EXPECT_GT(dark, 10);
}

TEST_F(GridPainting, HandlerErrorsGoToTheApplicationHandler) {
    open(3);
    addColumns({"id"});
    show(200, 150);
    grid->OnGetCellParams =
        TEvent<void(TDBGridEh *, TColumnEh *, TFont &, QColor &, TGridDrawState)>(
            this, [&](auto...) { throw EDatabaseError("字段不存在"); });
    // Paints at once through a real paint event. An exception must not travel through Qt's event
    // dispatch, so it has to be caught and reported on the way.
    grid->viewport()->repaint();
    ASSERT_FALSE(ReportedErrors().empty());
    EXPECT_EQ(ReportedErrors().front(), "字段不存在");
    EXPECT_EQ(dataSet.RecNo(), 1);  // the painted record was given back
    // The expected error is taken out so that it is not left for whatever looks at the list next.
    ReportedErrors().clear();
}

}  // namespace

namespace {

// A frame's data source is a member and dies before the frame's child widgets.
TEST(GridLifetime, DataSourceMayDieBeforeTheGrid) {
    TMemDataSet dataSet;
    dataSet.setFields({{"id", ftInteger}});
    dataSet.appendRow({Variant(1)});
    dataSet.Open();
    // Held by pointer so that the test decides when the grid dies: after the source, before the
    // dataset.
    auto grid = std::make_unique<TDBGridEh>();
    {
        TDataSource source;
        source.setDataSet(&dataSet);
        grid->setDataSource(&source);
        grid->Columns().Add()->setFieldName("id");
        // Detaching and attaching again makes sure that a renewed link, too, is dropped when the
        // source dies at the end of this block.
        grid->setDataSource(nullptr);
        grid->setDataSource(&source);
    }
    grid.reset();  // must not reach the destroyed source
    // The dataset outlives both, and moving it must no longer notify either of them.
    dataSet.Next();
}

}  // namespace
