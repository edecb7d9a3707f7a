/*
 * Checks how the list frame lays out a cell, which colours it picks per record, and when its
 * serial-number cell stays blank. The colour tests install a colour source through a fixture, call
 * the frame's cell-parameter handler directly and compare the font and background it writes back.
 * The serial-number test paints one cell into an image and looks for pixels that are not white, so
 * no window has to be shown.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "ListFrameFixtures.h"
#include "listframe/CellPainting.h"
#include "listframe/GridColors.h"
#include "platform/widgets/DBGridEh.h"

namespace {

// All four colours differ from one another, so a background taken from the wrong one cannot pass
// for the expected one.
TGridColors testColors() {
    return {QColor(0xFF, 0xFF, 0xF0), QColor(0xE0, 0xF0, 0xE0), QColor(0xF0, 0xC0, 0x80),
            QColor(0x00, 0x00, 0xC0)};
}

// The colour source is set through a free function, not per frame, so it is cleared after each
// test to keep one test's colours out of the next.
class WithColorSource : public ::testing::Test {
protected:
    void SetUp() override { setGridColorSource(&testColors); }
    void TearDown() override { setGridColorSource(nullptr); }
};

TEST(CellTextArea, MarginsFollowTheDrawingOptions) {
    const QRect cell(10, 20, 100, 18);
    EXPECT_EQ(cellTextArea(cell, false, false).text, QRect(12, 22, 96, 14));
    EXPECT_EQ(cellTextArea(cell, false, true).text, QRect(12, 21, 96, 16));
    // The second argument shrinks the cell itself by 1 px per side, from (10,20,100,18) to
    // (11,21,98,16). The text area stays where the plain cell has it, so text does not shift
    // between the two looks.
    const CellTextArea raised = cellTextArea(cell, true, false);
    EXPECT_EQ(raised.cell, QRect(11, 21, 98, 16));
    EXPECT_EQ(raised.text, QRect(12, 22, 96, 14));
}

TEST_F(WithColorSource, CellParametersByRecordAndState) {
    BoundFrame f(accountRows(6));
    f.frame.setbShowSerialNO(true);
    TColumnEh *name = f.frame.FindColumn("vc_name", true);
    TColumnEh *serial = f.frame.FindColumn("_SerialNO", false);
    struct Case {
        int recNo;
        bool selected;
        TColumnEh *column;
        QColor background;
        bool bold;
    };
    const TGridColors colors = testColors();
    // Odd records expect the plain background and even ones the alternate; selection overrides
    // both. Bold needs selection and the serial column together: record 3 selected is bold in the
    // serial cell but not in the name cell.
    const Case cases[] = {
        {1, false, name, colors.back, false},    {2, false, name, colors.altBack, false},
        {5, false, name, colors.back, false},    {6, false, serial, colors.altBack, false},
        {3, true, name, colors.selBack, false},  {3, true, serial, colors.selBack, true},
        {4, true, serial, colors.selBack, true},
    };
    for (const Case &c : cases) {
        f.data->setRecNo(c.recNo);
        TFont font;
        // White and magenta are not expected in any case, so the checks fail if the handler leaves
        // either value untouched.
        font.Color = Qt::white;
        QColor background = Qt::magenta;
        f.frame.DBGridEh1GetCellParams(f.frame.DBGridEh1(), c.column, font, background,
                                       c.selected ? TGridDrawState{gdSelected} : TGridDrawState{});
        SCOPED_TRACE(testing::Message() << "record " << c.recNo << " selected " << c.selected);
        EXPECT_EQ(background, c.background);
        EXPECT_EQ(font.Bold(), c.bold);
        EXPECT_EQ(font.Color, QColor(Qt::black));
    }

    // A selected state on an empty dataset is no highlight.
    f.data->setRecordset(accountRows(0));
    TFont font;
    QColor background;
    f.frame.DBGridEh1GetCellParams(f.frame.DBGridEh1(), serial, font, background, {gdSelected});
    EXPECT_EQ(background, colors.back);
    EXPECT_FALSE(font.Bold());
}

TEST_F(WithColorSource, ColoursAreReadAtEveryCall) {
    BoundFrame f(accountRows(2));
    TColumnEh *name = f.frame.FindColumn("vc_name", true);
    TFont font;
    QColor background;
    f.frame.DBGridEh1GetCellParams(f.frame.DBGridEh1(), name, font, background, {});
    EXPECT_EQ(background, testColors().back);
    setGridColorSource([] {
        TGridColors c = testColors();
        c.back = QColor(1, 2, 3);
        return c;
    });
    f.frame.DBGridEh1GetCellParams(f.frame.DBGridEh1(), name, font, background, {});
    EXPECT_EQ(background, QColor(1, 2, 3));
}

// Paints one serial-number cell outside the grid's own painting, where the grid reports the
// current record's number (-1 without one).
bool serialCellHasText(TBaseListFrame &frame) {
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Brush and image are both white and the pen is black, so a pixel of another colour can only
    // come from the drawn text.
    painter.setBrush(Qt::white);
    painter.setPen(Qt::black);
    painter.setFont(frame.font());
    TColumnEh *serial = frame.FindColumn("_SerialNO", false);
    frame.DBGridEh1DrawColumnCell(frame.DBGridEh1(), painter, image.rect(), 0, serial, {});
    painter.end();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                return true;
    return false;
}

TEST(SerialNumberCell, EmptyWhenTheGridReportsNoRecord) {
    BoundFrame f(accountRows(3));
    f.frame.setbShowSerialNO(true);
    f.data->setRecNo(3);
    EXPECT_TRUE(serialCellHasText(f.frame));
    f.data->setRecordset(accountRows(0));
    // Guards the premise: a blank cell proves something only if the grid really reports no record
    // here.
    ASSERT_EQ(f.frame.DBGridEh1()->SumList().RecNo(), -1);
    EXPECT_FALSE(serialCellHasText(f.frame));
}

}  // namespace
