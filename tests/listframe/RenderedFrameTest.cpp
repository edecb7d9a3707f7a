/*
 * Paints a real frame into an image and checks its pixels, and asks the grid for the full text of
 * cells that are cut. ExceptionList builds the frame with its column specs and 40 rows. The colour
 * source is shared state: it is installed before the frame is built and taken out at the end, so
 * that later tests do not inherit it. Cell rectangles are in grid coordinates and have to be
 * mapped to the frame, because the image is taken of the frame.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>

#include "ListFrameFixtures.h"
#include "context/HostColor.h"
#include "listframe/GridColors.h"
#include "platform/widgets/DBGridEh.h"

namespace {

// Colours as a host stores them in its shared settings block ($00BBGGRR).
TGridColors hostColors() {
    // The low byte is red: 0x00A0E0FF becomes red 255, green 224, blue 160.
    return {HostColorToQColor(0x00FFFFFF), HostColorToQColor(0x00F7EBDD),
            HostColorToQColor(0x00A0E0FF), HostColorToQColor(0x000000C0)};
}

// The exception list as the progress view shapes it, over 40 account sets.
struct ExceptionList {
    TBaseListFrame frame;
    std::unique_ptr<TADODataSet> data = adoDataSet(accountRows(40));

    ExceptionList() {
        frame.setLookField("l_ztbh");
        frame.setbShowSerialNO(true);
        frame.ApplyColumnSpec(frame.FindColumn("vc_name", true), "title=账套,align=left,width=200");
        TColumnEh *code = frame.FindColumn("l_errCode", true);
        frame.ApplyColumnSpec(code, "title=报错来源,align=center,width=80");
        // Keys and captions pair up by position, so code 2 is shown as 错误.
        code->KeyList().setCommaText("0,1,2");
        code->PickList().setCommaText("正常,警告,错误");
        frame.ApplyColumnSpec(frame.FindColumn("l_flag", true),
                              "Width=40;Title=处理;Checkbox=true");
        frame.dsData()->setDataSet(data.get());
        frame.resize(420, 300);
        frame.show();
    }
};

TEST(RenderedFrame, CellsHaveTheSharedColours) {
    setGridColorSource(&hostColors);
    ExceptionList list;
    list.data->setRecNo(3);
    const QImage image = list.frame.grab().toImage();
    const QString path =
        QDir(QCoreApplication::applicationDirPath()).absoluteFilePath("../listframe_rendered.png");
    // Kept for viewing by eye; no check reads the file.
    image.save(path);

    TDBGridEh *grid = list.frame.DBGridEh1();
    const TGridColors colors = hostColors();
    const int nameCol = grid->DataColToGridCol(list.frame.FindColumn("vc_name", false)->Index());
    const int rows = grid->VisibleRowCount();
    // Guards against a loop that checks next to nothing; eight rows cover the current, even and
    // odd ones.
    ASSERT_GE(rows, 8);
    // Row 0 is the title, so data starts at 1.
    for (int row = 1; row <= rows; ++row) {
        const std::int64_t recNo = grid->RowRecNo(row);
        const QRect cell = grid->CellRect(nameCol, row);
        if (recNo < 0 || cell.isEmpty())
            continue;
        // Right end of the name cell: past the text.
        const QPoint sample = grid->mapTo(&list.frame, QPoint(cell.right() - 4, cell.center().y()));
        // Being current outranks the stripes: record 3 takes selBack although it is odd, record 4
        // altBack, record 5 back.
        const QColor expected =
            recNo == 3 ? colors.selBack : (recNo % 2 == 0 ? colors.altBack : colors.back);
        EXPECT_EQ(image.pixelColor(sample), expected) << "record " << recNo;
    }
    setGridColorSource(nullptr);
}

TEST(RenderedFrame, SerialNumbersAndCaptionsArePainted) {
    setGridColorSource(&hostColors);
    ExceptionList list;
    const QImage image = list.frame.grab().toImage();
    TDBGridEh *grid = list.frame.DBGridEh1();
    // Counts pixels with a grey value under 100. The light host colours come to 224 or more, so
    // they do not count; the dark red 0xC0 comes to 66 and does.
    auto darkPixels = [&](int gridCol, int row) {
        const QRect cell =
            grid->CellRect(gridCol, row).translated(grid->mapTo(&list.frame, QPoint(0, 0)));
        int dark = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                dark += qGray(image.pixel(x, y)) < 100;
        return dark;
    };
    // Serial number, caption and check box are drawn in the first data row.
    EXPECT_GT(darkPixels(0, 1), 0);
    EXPECT_GT(darkPixels(2, 1), 0);
    EXPECT_GT(darkPixels(3, 1), 0);
    setGridColorSource(nullptr);
}

// The frame writes its cells' texts itself; a name too wide for its column still ends in "…"
// and is offered whole as the cell's tooltip, serial numbers included.
TEST(RenderedFrame, CutTextsOfTheFramesOwnCellsAreOfferedWhole) {
    setGridColorSource(&hostColors);
    ExceptionList list;
    TDBGridEh *grid = list.frame.DBGridEh1();
    const int nameCol = grid->DataColToGridCol(list.frame.FindColumn("vc_name", false)->Index());
    EXPECT_TRUE(grid->CutCellText(nameCol, 1).isEmpty());
    // Room for one character, while the name 账套1 has three.
    list.frame.FindColumn("vc_name", false)->setWidth(grid->fontMetrics().horizontalAdvance("账"));
    TColumnEh *serial = list.frame.FindColumn("_SerialNO", false);
    // The minimum goes first, or it could keep the column wider than 8.
    serial->setMinWidth(0);
    serial->setWidth(8);
    EXPECT_EQ(grid->CutCellText(nameCol, 1), "账套1");
    EXPECT_EQ(grid->CutCellText(nameCol, 4), "账套4");
    const int serialCol =
        grid->DataColToGridCol(list.frame.FindColumn("_SerialNO", false)->Index());
    EXPECT_EQ(grid->CutCellText(serialCol, 12), "12") << "the frame's serial number";
    setGridColorSource(nullptr);
}

}  // namespace
