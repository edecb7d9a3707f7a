/*
 * Paints the command pictures at run time, so no image files are needed. The first request runs a
 * table of painters, each on its own transparent 36 x 34 image, and a painter's position in the
 * table is its image index. Coordinates are pixels with y growing downwards. The shape helpers
 * leave the pen or brush they set on the painter, so a picture must set its own after calling one.
 * Later shapes cover earlier ones, which makes the drawing order part of the picture.
 */
#include "listframe/ListFrameImages.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <array>
#include <functional>

namespace {

// One palette for the whole set, so the pictures read as a family.
const QColor kInk(64, 64, 64);
const QColor kPaper(252, 252, 248);
const QColor kRed(200, 40, 40);
const QColor kGreen(40, 150, 60);
const QColor kBlue(40, 100, 190);
const QColor kYellow(240, 190, 40);
const QColor kGrey(150, 150, 150);

// Round caps reach half the pen width past a line's end points, so a line of width 4 needs 2 free
// pixels beyond each end to stay inside the image.
QPen inkPen(qreal width = 1.6, QColor color = kInk) {
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// A sheet of paper with a folded corner, the base of the document pictures.
void document(QPainter &p, QRectF r = QRectF(9, 4, 18, 25)) {
    QPainterPath path;
    const qreal fold = 6;
    // Clockwise from the top left. The step to (right, top + fold) cuts the corner off diagonally.
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - fold, r.top());
    path.lineTo(r.right(), r.top() + fold);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setPen(inkPen(1.2));
    p.setBrush(kPaper);
    p.drawPath(path);
    // The flap: down from the top edge, then right to the side. With the diagonal of the outline
    // it closes the small triangle of the fold.
    p.drawPolyline(
        QPolygonF({QPointF(r.right() - fold, r.top()), QPointF(r.right() - fold, r.top() + fold),
                   QPointF(r.right(), r.top() + fold)}));
    p.setPen(inkPen(1, kGrey));
    // The text lines start below the fold and keep 3 pixels off the bottom. The default sheet,
    // from 4 to 29, gets them at 14, 18 and 22; 26 is no longer less than 26.
    for (qreal y = r.top() + 10; y < r.bottom() - 3; y += 4)
        p.drawLine(QPointF(r.left() + 3, y), QPointF(r.right() - 3, y));
}

// The offset o shifts all three points. With (4, 4) they are (12, 22), (19, 29) and (32, 13), so
// the stroke of width 4 still fits into the image.
void tick(QPainter &p, QColor color, QPointF o = QPointF(0, 0)) {
    p.setPen(inkPen(4, color));
    p.drawPolyline(QPolygonF({o + QPointF(8, 18), o + QPointF(15, 25), o + QPointF(28, 9)}));
}

// The default rectangle is centred on (18, 17), the middle of the image. The outline is a darker
// shade of the fill.
void circle(QPainter &p, QColor fill, QRectF r = QRectF(5, 4, 26, 26)) {
    p.setPen(inkPen(1.2, fill.darker(140)));
    p.setBrush(fill);
    p.drawEllipse(r);
}

void centredText(QPainter &p, const QString &text, QRectF r, QColor color) {
    QFont font(QStringLiteral("DejaVu Sans"));
    // A size in pixels, not points, keeps the text the same height whatever the screen's
    // resolution.
    font.setPixelSize(20);
    font.setBold(true);
    p.setFont(font);
    p.setPen(color);
    p.drawText(r, Qt::AlignCenter, text);
}

// The vector (dx, dy) gives the direction and the length of the head. The base lies that far
// behind the tip and extends the same length to both sides, so it is twice as wide as the head is
// long. Tip (33, 17) with (6, 0) gives the corners (27, 23) and (27, 11).
void arrowHead(QPainter &p, QPointF tip, qreal dx, qreal dy, QColor color) {
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPolygon(
        QPolygonF({tip, tip + QPointF(-dx - dy, -dy + dx), tip + QPointF(-dx + dy, -dy - dx)}));
}

// x is the upright base, not the tip. The tip lies 10 pixels to the right or left of it, so x = 24
// pointing left puts the tip at 14.
void triangle(QPainter &p, qreal x, bool right) {
    p.setPen(inkPen(1.2, kBlue.darker(140)));
    p.setBrush(kBlue);
    const qreal w = right ? 10 : -10;
    p.drawPolygon(QPolygonF({QPointF(x, 8), QPointF(x + w, 17), QPointF(x, 26)}));
}

// Spans the same height as the triangle, 8 to 26, so that the two line up in the first and last
// pictures.
void bar(QPainter &p, qreal x) {
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue.darker(120));
    p.drawRect(QRectF(x, 8, 3, 18));
}

void paintDelete(QPainter &p)  // a waste bin
{
    p.setPen(inkPen(1.4));
    p.setBrush(kGrey.lighter(130));
    p.drawRect(QRectF(8, 7, 20, 3));
    p.drawRect(QRectF(14, 4, 8, 3));
    QPainterPath bin;
    bin.moveTo(10, 11);
    bin.lineTo(26, 11);
    bin.lineTo(24, 30);
    bin.lineTo(12, 30);
    bin.closeSubpath();
    p.drawPath(bin);
    p.setPen(inkPen(1.4, kInk));
    for (qreal x : {14.5, 18.0, 21.5})
        p.drawLine(QPointF(x, 14), QPointF(x, 27));
    // The red cross comes last because it lies partly over the bin's right side.
    p.setPen(inkPen(2.6, kRed));
    p.drawLine(QPointF(24, 18), QPointF(32, 26));
    p.drawLine(QPointF(32, 18), QPointF(24, 26));
}

void paintVerify(QPainter &p)  // a document with a green tick
{
    // The sheet sits up and left of its default place to leave room for the tick at the lower
    // right.
    document(p, QRectF(6, 3, 18, 25));
    tick(p, kGreen, QPointF(4, 4));
}

void paintUnVerify(QPainter &p)  // the tick struck through
{
    document(p, QRectF(6, 3, 18, 25));
    tick(p, kGreen, QPointF(4, 4));
    p.setPen(inkPen(2.4, kRed));
    // The paper brush is still set from document() and would fill the ring, hiding the tick under
    // it.
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(17, 15, 15, 15));
    // Runs through the ring's centre (24.5, 22.5). Each end is about 7.1 pixels from it, just
    // inside the radius of 7.5.
    p.drawLine(QPointF(19.5, 27.5), QPointF(29.5, 17.5));
}

void paintClose(QPainter &p)  // a door with an arrow leaving it
{
    p.setPen(inkPen(1.4));
    p.setBrush(QColor(180, 130, 80));
    p.drawRect(QRectF(6, 4, 14, 26));
    p.setBrush(kYellow);
    p.drawEllipse(QRectF(16, 16, 2.5, 2.5));
    p.setPen(inkPen(3, kRed));
    // The shaft ends at 29, inside the head that spans 27 to 33, so its round cap does not show.
    p.drawLine(QPointF(20, 17), QPointF(29, 17));
    arrowHead(p, QPointF(33, 17), 6, 0, kRed);
}

void paintSave(QPainter &p)  // a floppy disk
{
    p.setPen(inkPen(1.4));
    p.setBrush(kBlue);
    p.drawRoundedRect(QRectF(6, 4, 24, 26), 2, 2);
    p.setBrush(kPaper);
    p.drawRect(QRectF(10, 4, 16, 10));
    p.setBrush(kGrey);
    p.drawRect(QRectF(11, 20, 14, 10));
}

void paintPrint(QPainter &p)  // a printer
{
    p.setPen(inkPen(1.3));
    // Back to front: the paper going in, the body over its lower edge, then the printed sheet over
    // the body.
    p.setBrush(kPaper);
    p.drawRect(QRectF(11, 4, 14, 10));
    p.setBrush(kGrey.lighter(120));
    p.drawRoundedRect(QRectF(5, 13, 26, 12), 2, 2);
    p.setBrush(kPaper);
    p.drawRect(QRectF(11, 21, 14, 9));
    p.setBrush(kGreen);
    p.drawEllipse(QRectF(26, 16, 3, 3));
}

void paintCopy(QPainter &p) {
    document(p, QRectF(5, 3, 16, 21));
    // Drawn second so that it covers the lower right part of the first sheet.
    document(p, QRectF(14, 10, 16, 21));
}

void paintPaste(QPainter &p)  // a clipboard
{
    p.setPen(inkPen(1.3));
    p.setBrush(QColor(180, 130, 80));
    p.drawRoundedRect(QRectF(7, 5, 22, 26), 2, 2);
    p.setBrush(kGrey);
    p.drawRect(QRectF(13, 3, 10, 5));
    document(p, QRectF(11, 10, 14, 18));
}

void paintEdit(QPainter &p)  // a document and a pencil
{
    document(p, QRectF(5, 3, 18, 25));
    // The pencil is drawn upright around the origin and then turned 45 degrees clockwise about
    // (24, 16). Its point (0, 11) lands near (16, 24), on the sheet, and the red end near (35, 5).
    p.save();
    p.translate(24, 16);
    p.rotate(45);
    p.setPen(inkPen(1.2));
    p.setBrush(kYellow);
    p.drawRect(QRectF(-3, -13, 6, 18));
    p.setBrush(kRed.lighter(130));
    p.drawRect(QRectF(-3, -16, 6, 3));
    p.setBrush(QColor(240, 210, 160));
    p.drawPolygon(QPolygonF({QPointF(-3, 5), QPointF(3, 5), QPointF(0, 11)}));
    p.restore();
}

void paintCut(QPainter &p)  // scissors
{
    p.setPen(inkPen(2));
    p.drawLine(QPointF(12, 4), QPointF(22, 22));
    p.drawLine(QPointF(24, 4), QPointF(14, 22));
    // Without a brush the two handle rings stay hollow.
    p.setBrush(Qt::NoBrush);
    p.setPen(inkPen(2, kRed));
    p.drawEllipse(QRectF(7, 21, 9, 9));
    p.drawEllipse(QRectF(20, 21, 9, 9));
}

void paintFirst(QPainter &p) {
    // The bar covers 9 to 12 and the triangle's tip is at 14. paintLast is the mirror image about
    // x = 18, so change both together.
    bar(p, 9);
    triangle(p, 24, false);
}

void paintPrior(QPainter &p) {
    triangle(p, 22, false);
}

void paintNext(QPainter &p) {
    triangle(p, 14, true);
}

void paintLast(QPainter &p) {
    triangle(p, 12, true);
    bar(p, 24);
}

void paintExport(QPainter &p)  // a document with an arrow leaving it
{
    document(p, QRectF(5, 3, 18, 25));
    p.setPen(inkPen(3, kGreen));
    // The shaft starts on the sheet, whose right edge is at 23, and the tip lies outside it at 33.
    // paintImport does the reverse, from 3 outside to 20 inside.
    p.drawLine(QPointF(16, 22), QPointF(27, 22));
    arrowHead(p, QPointF(33, 22), 6, 0, kGreen);
}

void paintNew(QPainter &p)  // a blank sheet with a plus
{
    document(p, QRectF(6, 3, 19, 26));
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    p.drawEllipse(QRectF(18, 17, 15, 15));
    // Both strokes of the plus cross at (25.5, 24.5), the centre of the green disc.
    p.setPen(inkPen(2.4, Qt::white));
    p.drawLine(QPointF(25.5, 20), QPointF(25.5, 29));
    p.drawLine(QPointF(21, 24.5), QPointF(30, 24.5));
}

void paintImport(QPainter &p)  // an arrow entering a document
{
    document(p, QRectF(13, 3, 18, 25));
    p.setPen(inkPen(3, kBlue));
    p.drawLine(QPointF(3, 22), QPointF(14, 22));
    arrowHead(p, QPointF(20, 22), 6, 0, kBlue);
}

void paintFind(QPainter &p)  // a magnifying glass: view and find
{
    // The handle goes first, so that the lens covers the inner end of its round cap.
    p.setPen(inkPen(4, QColor(120, 80, 40)));
    p.drawLine(QPointF(21, 21), QPointF(30, 30));
    p.setPen(inkPen(2.2));
    p.setBrush(QColor(200, 225, 250));
    p.drawEllipse(QRectF(5, 4, 19, 19));
    p.setPen(inkPen(1.5, Qt::white));
    // Qt takes arc angles in sixteenths of a degree, counter-clockwise from three o'clock. This
    // arc runs from 100 to 170 degrees, a highlight at the upper left of the glass.
    p.drawArc(QRectF(9, 8, 11, 11), 100 * 16, 70 * 16);
}

void paintFilter(QPainter &p)  // a funnel
{
    p.setPen(inkPen(1.4));
    p.setBrush(kBlue.lighter(140));
    p.drawPolygon(QPolygonF({QPointF(5, 6), QPointF(31, 6), QPointF(21, 18), QPointF(21, 29),
                             QPointF(15, 26), QPointF(15, 18)}));
}

void paintSort(QPainter &p, bool ascending) {
    p.setPen(inkPen(2.6, kBlue));
    p.drawLine(QPointF(9, 6), QPointF(9, 24));
    // The head points up with its tip at 4, or down with its tip at 30; in both cases it covers
    // the near end of the shaft.
    arrowHead(p, ascending ? QPointF(9, 4) : QPointF(9, 30), 0, ascending ? -6 : 6, kBlue);
    p.setPen(inkPen(2.2));
    // The lines lie at 8, 14, 20 and 26, with lengths 4, 8, 12 and 16 counted from y0. Descending
    // starts at 26 and goes up, so the shortest line is beside the arrow's head in both pictures.
    const qreal y0 = ascending ? 8 : 26;
    const qreal step = ascending ? 6 : -6;
    for (int i = 0; i < 4; ++i)
        p.drawLine(QPointF(16, y0 + i * step), QPointF(20 + i * 4, y0 + i * step));
}

void paintSettings(QPainter &p)  // a gear
{
    p.save();
    p.translate(18, 17);
    p.setPen(inkPen(1.2));
    p.setBrush(kGrey);
    // Eight teeth at 45 degrees make a full turn. They reach from 7 to 13 pixels off the centre,
    // and the disc of radius 9 painted afterwards hides their inner ends.
    for (int i = 0; i < 8; ++i) {
        p.drawRect(QRectF(-2.5, -13, 5, 6));
        p.rotate(45);
    }
    p.drawEllipse(QRectF(-9, -9, 18, 18));
    p.setBrush(kPaper);
    p.drawEllipse(QRectF(-3.5, -3.5, 7, 7));
    p.restore();
}

void paintHelp(QPainter &p) {
    circle(p, kBlue);
    centredText(p, QStringLiteral("?"), QRectF(5, 4, 26, 26), Qt::white);
}

void paintUser(QPainter &p)  // a person
{
    p.setPen(inkPen(1.2));
    p.setBrush(kBlue.lighter(130));
    // The upper half of an ellipse centred on (18, 30), closed by a straight line: the shoulders,
    // cut off flat at y = 30.
    p.drawChord(QRectF(7, 18, 22, 24), 0, 180 * 16);
    p.setBrush(QColor(240, 200, 160));
    p.drawEllipse(QRectF(12, 4, 12, 13));
}

void paintLock(QPainter &p, bool open) {
    p.setPen(inkPen(2.6, kGrey.darker(130)));
    p.setBrush(Qt::NoBrush);
    // The closed shackle is centred over the body. The open one is shifted to the right and keeps
    // only its right leg, so its left end hangs free at y = 11, above the body's top at 15.
    const QRectF shackle = open ? QRectF(17, 3, 12, 16) : QRectF(11, 3, 14, 18);
    p.drawArc(shackle, 0, 180 * 16);
    const qreal x1 = shackle.left(), x2 = shackle.right(), y = shackle.center().y();
    p.drawLine(QPointF(x2, y), QPointF(x2, 15));
    if (!open)
        p.drawLine(QPointF(x1, y), QPointF(x1, 15));
    p.setPen(inkPen(1.3));
    p.setBrush(kYellow);
    // Painted after the shackle so that it covers the ends of the legs.
    p.drawRoundedRect(QRectF(7, 15, 22, 15), 2, 2);
    p.setBrush(kInk);
    p.drawEllipse(QRectF(16.5, 20, 3, 3));
}

void paintFolder(QPainter &p) {
    p.setPen(inkPen(1.3));
    p.setBrush(kYellow.darker(115));
    p.drawRect(QRectF(4, 9, 26, 20));
    p.drawRect(QRectF(4, 6, 11, 4));
    p.setBrush(kYellow);
    // The front leans to the right over the back, which stays visible above it and at the left.
    p.drawPolygon(QPolygonF({QPointF(8, 14), QPointF(33, 14), QPointF(29, 29), QPointF(4, 29)}));
}

void paintChart(QPainter &p) {
    p.setPen(inkPen(1.5));
    p.drawLine(QPointF(5, 4), QPointF(5, 30));
    p.drawLine(QPointF(5, 30), QPointF(32, 30));
    p.setPen(inkPen(1, kInk));
    const std::array<std::pair<qreal, QColor>, 3> bars = {{{12, kRed}, {20, kGreen}, {7, kBlue}}};
    qreal x = 9;
    for (const auto &[height, color] : bars) {
        p.setBrush(color);
        // Each bar stands on y = 29, just above the axis: a height of 12 gives a top of 11 and a
        // length of 18. The extra 6 is added to all three, so lengths are not in proportion to the
        // values.
        p.drawRect(QRectF(x, 29 - height - 6, 6, height + 6));
        x += 8;
    }
}

void paintCalendar(QPainter &p) {
    p.setPen(inkPen(1.3));
    p.setBrush(kPaper);
    p.drawRect(QRectF(5, 6, 26, 24));
    p.setBrush(kRed);
    p.drawRect(QRectF(5, 6, 26, 6));
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    // Twelve day squares at x = 8, 14, 20, 26 and y = 15, 20, 25. The last one ends at (29, 28),
    // inside the frame.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            p.drawRect(QRectF(8 + col * 6, 15 + row * 5, 3, 3));
}

void paintInfo(QPainter &p) {
    circle(p, kBlue);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(16, 8, 4, 4));
    p.drawRect(QRectF(16, 14, 4, 11));
}

void paintRefresh(QPainter &p)  // two arrows chasing each other round a circle
{
    const QRectF ring(7, 6, 22, 22);
    p.setBrush(Qt::NoBrush);
    p.setPen(inkPen(3.4, kGreen));
    // The arcs cover 30 to 170 and 210 to 350 degrees, which leaves two gaps of 40 degrees, at the
    // left and the right, for the heads.
    p.drawArc(ring, 30 * 16, 140 * 16);
    p.drawArc(ring, 210 * 16, 140 * 16);
    // Tips at the arcs' ends, pointing along the turn.
    arrowHead(p, QPointF(30.7, 17), 3.2, 5.5, kGreen);
    // The middle of a head's base is its tip minus (dx, dy), here (8.5, 22.5), which is the ring's
    // point at 210 degrees. The other head joins the ring at 30 degrees in the same way, so both
    // point clockwise.
    arrowHead(p, QPointF(5.3, 17), -3.2, -5.5, kGreen);
}

QPixmap paintOne(const std::function<void(QPainter &)> &paint) {
    QImage image(kListFrameImageWidth, kListFrameImageHeight, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised memory; without the fill, stray pixels would show around the
    // picture.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
    // Painting has to be finished before the image is converted.
    p.end();
    return QPixmap::fromImage(image);
}

QList<QPixmap> paintAll() {
    using Paint = std::function<void(QPainter &)>;
    // The order is the image index that the actions use, so a new picture goes at the end and the
    // count in the header grows with it. Too many entries do not compile, but too few leave empty
    // functions, and calling one throws std::bad_function_call.
    const std::array<Paint, kListFrameImageCount> painters = {
        paintDelete,                               // 0
        paintVerify,                               // 1
        paintUnVerify,                             // 2
        paintClose,                                // 3
        paintSave,                                 // 4
        paintPrint,                                // 5
        paintCopy,                                 // 6
        paintPaste,                                // 7
        paintEdit,                                 // 8
        paintCut,                                  // 9
        paintFirst,                                // 10
        paintPrior,                                // 11
        paintNext,                                 // 12
        paintLast,                                 // 13
        paintExport,                               // 14
        paintNew,                                  // 15
        paintImport,                               // 16
        paintFind,                                 // 17
        paintFilter,                               // 18
        [](QPainter &p) { paintSort(p, true); },   // 19
        paintRefresh,                              // 20
        [](QPainter &p) { paintSort(p, false); },  // 21
        paintSettings,                             // 22
        paintHelp,                                 // 23
        paintUser,                                 // 24
        [](QPainter &p) { paintLock(p, false); },  // 25
        [](QPainter &p) { paintLock(p, true); },   // 26
        paintFolder,                               // 27
        paintChart,                                // 28
        paintCalendar,                             // 29
        paintInfo,                                 // 30
    };
    QList<QPixmap> images;
    images.reserve(kListFrameImageCount);
    for (const Paint &paint : painters)
        images.append(paintOne(paint));
    return images;
}

}  // namespace

const QList<QPixmap> &listFrameImages() {
    // A local static delays the painting until the first call. At namespace scope it would run
    // before main, when there is no QGuiApplication for QPixmap yet. The returned reference stays
    // valid until the program's static objects are destroyed.
    static const QList<QPixmap> images = paintAll();
    return images;
}
