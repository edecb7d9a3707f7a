#include <QImage>
#include <QPainter>
#include <QTest>
#include <QToolTip>

#include "platform/widgets/ButtonControlPaint.h"
#include "platform/widgets/CellText.h"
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

namespace {

constexpr QChar kEllipsis(0x2026);

// A text that does not fit its cell is shortened with "…", never cut inside a character; a
// tooltip over the cell shows all of it.
class CutCellTexts : public GridFixture {
protected:
    void SetUp() override {
        GridFixture::SetUp();
        open(3);
        addColumns({"id", "name"}, 120);
        // Record 2 carries a text far wider than its column; the others fit.
        grid->Columns()[1]->OnGetCellParams = TEvent<void(TColumnEh *, bool, TColCellParamsEh &)>(
            this, [this](TColumnEh *, bool, TColCellParamsEh &params) {
                if (grid->SumList().RecNo() == 2)
                    params.Text = longText;
                else if (!replacement.isNull())
                    params.Text = replacement;
            });
        show(300, 120);
    }
    QImage cellImage(int gridRow) {
        const QImage image = grid->grab().toImage();
        return image.copy(grid->CellRect(2, gridRow));
    }

    QString longText = QStringLiteral("账套 12 交收数据不完整（错误码 -90003），请核对后重新处理");
    QString replacement;  // what records 1 and 3 show instead of their own text
};

TEST_F(CutCellTexts, ACutTextShowsABeginningFollowedByAnEllipsis) {
    const QImage cut = cellImage(2);
    // Row 1 shows, one after the other, each beginning of the text with "…"; one of them that
    // fits its cell (2 pixels of margin each side) must look exactly like row 2.
    const int room = grid->CellRect(2, 1).width() - 4;
    int match = -1;
    for (int length = static_cast<int>(longText.size()) - 1; length > 0 && match < 0; --length) {
        replacement = longText.left(length) + kEllipsis;
        grid->viewport()->update();
        if (grid->fontMetrics().horizontalAdvance(replacement) <= room && cellImage(1) == cut)
            match = length;
    }
    EXPECT_GT(match, 3) << "the cell shows a beginning of the text and an ellipsis";
}

TEST_F(CutCellTexts, TooltipShowsTheWholeTextOfACutCellOnly) {
    EXPECT_EQ(grid->CutCellText(2, 2), longText);
    EXPECT_TRUE(grid->CutCellText(2, 1).isEmpty()) << "a text that fits";
    EXPECT_TRUE(grid->CutCellText(1, 2).isEmpty()) << "another column of the same record";
    EXPECT_TRUE(grid->CutCellText(2, 0).isEmpty()) << "the title";
    EXPECT_TRUE(grid->CutCellText(2, 9).isEmpty()) << "below the last record";
    EXPECT_TRUE(grid->CutCellText(7, 2).isEmpty()) << "no such column";
    EXPECT_EQ(dataSet.RecNo(), 1) << "the current record stays";

    // A draw handler that writes the text itself decides what the cell shows.
    const QString own = QStringLiteral("处理结果：") + longText;
    grid->OnDrawColumnCell =
        TEvent<void(TDBGridEh *, QPainter &, const QRect &, int, TColumnEh *, TGridDrawState)>(
            this, [&](TDBGridEh *sender, QPainter &canvas, const QRect &rect, int dataCol,
                      TColumnEh *, TGridDrawState) {
                if (dataCol == 0) {
                    canvas.fillRect(rect, canvas.brush());
                    sender->DrawCellText(canvas, rect, Qt::AlignLeft | Qt::AlignVCenter, own);
                }
            });
    EXPECT_EQ(grid->CutCellText(1, 3), own);
    EXPECT_EQ(grid->CutCellText(2, 2), longText);

    // Word-wrapped over two lines: a text that takes two lines is shown whole, a longer one is
    // still cut on its last line.
    grid->OnDrawColumnCell = {};
    grid->setRowLines(2);
    grid->Columns()[1]->setWordWrap(true);
    replacement = QStringLiteral("交收数据不完整，请核对");
    ASSERT_GT(grid->fontMetrics().horizontalAdvance(replacement), grid->CellRect(2, 1).width());
    EXPECT_TRUE(grid->CutCellText(2, 1).isEmpty());
    EXPECT_EQ(grid->CutCellText(2, 2), longText);

    // Hovering: the tooltip event of the viewport.
    QWidget *viewport = grid->viewport();
    const QPoint at = viewport->mapFrom(grid.get(), cellCenter(2, 2));
    QHelpEvent hover(QEvent::ToolTip, at, viewport->mapToGlobal(at));
    QCoreApplication::sendEvent(viewport, &hover);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), longText);
    QToolTip::hideText();
}

// A word-wrapped column keeps the lines that fit and ends its last visible line in "…".
TEST(ElidedCellText, ShortensTheLastVisibleLine) {
    const QFont font = QApplication::font();
    QImage device(10, 10, QImage::Format_ARGB32_Premultiplied);
    const QFontMetricsF metrics(font, &device);
    const QString text = QStringLiteral("账套 12 交收数据不完整，请核对后重新处理，再次提交");
    const qreal width = metrics.horizontalAdvance(text) / 3;
    const int wrap = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    const int single = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    struct Case {
        const char *what;
        QString text;
        QRectF rect;
        int flags;
        bool shortened;
        int lines;
    };
    const Case cases[] = {
        {"one line", text, QRectF(0, 0, width, 20), single, true, 1},
        {"two lines of more", text, QRectF(0, 0, width, 2.5 * metrics.height()), wrap, true, 2},
        {"shorter than a line", text, QRectF(0, 0, width, 3), wrap, true, 1},
        {"room for all", text, QRectF(0, 0, width, 6 * metrics.height()), wrap, false, -1},
        {"line breaks in one line", QStringLiteral("a\nb"), QRectF(0, 0, 200, 20), single, false,
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        bool shortened = false;
        const QString shown = ElidedCellText(c.text, font, &device, c.rect, c.flags, &shortened);
        EXPECT_EQ(shortened, c.shortened);
        EXPECT_EQ(shown.endsWith(kEllipsis), c.shortened);
        if (c.lines > 0) {
            EXPECT_EQ(shown.count(u'\n') + 1, c.lines) << shown.toStdString();
        }
        // What is shown fits, and is the text's beginning.
        const QRectF needed = metrics.boundingRect(c.rect, c.flags, shown);
        EXPECT_LE(needed.width(), c.rect.width() + 0.01);
        if (c.lines > 1) {
            EXPECT_LE(needed.height(), c.rect.height() + 0.01);
        }
        QString read = shown;
        read.remove(u'\n');
        read.remove(kEllipsis);
        QString original = c.text;
        original.replace(u'\n', u' ');
        EXPECT_TRUE(original.startsWith(read)) << read.toStdString();
    }
}

}  // namespace
