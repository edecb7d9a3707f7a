#include <QImage>
#include <QPainter>
#include <QTest>

#include "platform/widgets/ButtonControlPaint.h"
#include "tests/platform/widgets/GridFixture.h"

namespace {

class GridRender : public GridFixture {};

// Sum of the pixel differences of two same-sized areas.
int difference(const QImage &image, const QRect &a, const QRect &b) {
    int total = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = image.pixel(a.left() + x, a.top() + y);
            const QRgb q = image.pixel(b.left() + x, b.top() + y);
            total += std::abs(qGray(p) - qGray(q));
        }
    }
    return total;
}

// A list as the frame shows it: alternating rows, a coded column with captions, check boxes.
// Set QV_GRID_PNG to a file name to keep the picture.
TEST_F(GridRender, FortyRowsWithPickListAndCheckBoxes) {
    open(40);
    addColumns({"id", "name", "code", "flag"}, 90);
    grid->Columns()[0]->setWidth(50);
    TColumnEh *code = grid->Columns()[2];
    code->Title().setCaption(QStringLiteral("报错来源"));
    code->Title().setAlignment(taCenter);
    code->setAlignment(taCenter);
    code->KeyList().setCommaText("A,B,C");
    code->PickList().setCommaText("估值表,批量做账,日终清算");
    TColumnEh *flag = grid->Columns()[3];
    flag->Title().setCaption(QStringLiteral("选择"));
    flag->setCheckboxes(true);
    flag->setWidth(40);
    grid->Columns()[1]->Title().setSortMarker(smUpEh);
    grid->Columns()[0]->Title().setSortMarker(smDownEh);
    grid->setOptionsEh(grid->OptionsEh() + dghRowHighlight);
    grid->OnGetCellParams =
        TEvent<void(TDBGridEh *, TColumnEh *, TFont &, QColor &, TGridDrawState)>(
            this, [&](TDBGridEh *sender, TColumnEh *, TFont &font, QColor &background,
                      TGridDrawState state) {
                if (state.Contains(gdSelected))
                    background = QColor(0xC0, 0xD8, 0xF0);
                else
                    background = sender->SumList().RecNo() % 2 ? QColor(Qt::white)
                                                               : QColor(0xF0, 0xF0, 0xE0);
                font.Color = Qt::black;
            });
    show(420, 40 * grid->RowHeight() + grid->TitleHeight() + 8);
    dataSet.setRecNo(3);
    QTest::qWait(10);
    const QImage image = grid->grab().toImage();
    if (const QByteArray path = qgetenv("QV_GRID_PNG"); !path.isEmpty())
        image.save(QString::fromLocal8Bit(path));

    ASSERT_EQ(grid->VisibleRowCount(), 40);
    // Rows 1 (flag on) and 2 (flag off) show different boxes; rows 1 and 7 (both on) the same.
    const auto box = [&](int row) {
        const QRect cell = grid->CellRect(4, row);
        return QRect(cell.center() - QPoint(5, 5), QSize(11, 11));
    };
    EXPECT_GT(difference(image, box(1), box(2)), 200);
    EXPECT_EQ(difference(image, box(1), box(7)), 0);
    // Captions are drawn: records 5 and 7 (same background) carry different ones.
    const QRect caption = grid->CellRect(3, 5).adjusted(2, 2, -2, -2);
    EXPECT_GT(difference(image, caption, caption.translated(0, grid->RowHeight() * 2)), 0);
}

}  // namespace

namespace {

QImage boxImage(TCheckBoxState state, bool flat, bool enabled) {
    QImage image(15, 15, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintButtonControlEh(painter, QRect(1, 1, 13, 13), Qt::white, state, flat, true, enabled);
    return image;
}

TEST(ButtonControlPaint, StatesLookDistinctAndTheCacheChangesNothing) {
    for (bool flat : {false, true}) {
        SCOPED_TRACE(flat);
        const QImage checked = boxImage(cbChecked, flat, true);
        const QImage unchecked = boxImage(cbUnchecked, flat, true);
        const QImage greyed = boxImage(cbGrayed, flat, true);
        EXPECT_NE(checked, unchecked);
        EXPECT_NE(checked, greyed);
        EXPECT_NE(unchecked, greyed);
        EXPECT_NE(boxImage(cbUnchecked, flat, false), unchecked);
        setUseButtonsBitmapCache(false);
        EXPECT_EQ(boxImage(cbChecked, flat, true), checked);
        EXPECT_EQ(boxImage(cbGrayed, flat, true), greyed);
        setUseButtonsBitmapCache(true);
    }
    EXPECT_NE(boxImage(cbChecked, true, true), boxImage(cbChecked, false, true));
}

}  // namespace
