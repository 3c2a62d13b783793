// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the program's pictures into PNG files: the sixteen 32 x 32 entries
// of the toolbar and menu image list, the dialogs' extra pictures, the About
// box logo and the window icon, and the window icon once more as a scalable
// SVG for the desktop's menus. The pictures are committed beside this file;
// the PNGs are built into the program as Qt resources and the icon's sizes
// are installed for the desktop. Run this tool again only to change them:
//   zazovod_make_icons <output folder>
//
// Every picture is drawn on a 32-unit grid at four times its size and scaled
// down smoothly, which keeps thin strokes crisp at 32 x 32.

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QSvgGenerator>
#include <QTextStream>

#include <cmath>
#include <functional>

namespace {

// Turns drawing functions into the committed picture files. main collects Picture entries, each
// pairing a file name and size with a function that paints through a QPainter; render runs that
// function on an enlarged canvas, shrinks the result and hands back an image to save. Small
// helpers such as chip, badge, arrowGlyph and page supply the shapes the icons have in common, and
// drawing order decides what covers what. The functions set pens and brushes on the shared painter
// as they go and mostly leave them set, so each step relies on the last pen and brush chosen.
constexpr int kOversample = 4;

const QColor kChipTop(0x4a, 0x52, 0x5e);
const QColor kChipBottom(0x22, 0x27, 0x2e);
const QColor kPin(0xc9, 0xcf, 0xd6);
const QColor kPinEdge(0x6b, 0x73, 0x7d);
// The accent colours are shared between pictures: kRed, for example, fills the programming badge,
// the exit arrow and the lever knob, so changing it alters all three.
const QColor kGreen(0x2e, 0x9d, 0x44);
const QColor kRed(0xd6, 0x3a, 0x2f);
const QColor kBlue(0x2f, 0x6f, 0xd6);
const QColor kOrange(0xe8, 0x8a, 0x1a);
const QColor kOutline(0x30, 0x30, 0x30);

using Painter = std::function<void(QPainter &)>;

// Renders a picture drawn in units of the given logical size.
QImage render(int width, int height, const Painter &draw)
{
    // The canvas is four times the size each way, so a 32 x 32 icon is painted on 128 x 128
    // pixels. Premultiplied alpha lets the later averaging blend edge pixels without dragging in
    // the colour of transparent ones.
    QImage big(width * kOversample, height * kOversample, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be cleared before anything is painted on it.
    big.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is read; scaling it while a painter is
        // still active on it would be an error.
        QPainter p(&big);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        // Drawing functions work in logical units and never see the enlargement.
        p.scale(kOversample, kOversample);
        draw(p);
    }
    return big.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32);
}

QPen pen(const QColor &color, qreal width)
{
    // Round caps reach half the pen width past both ends of a line, so a stroke of width 2.4
    // covers 1.2 units more at each end than its coordinates say.
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// An IC in a DIP package seen from above: a dark body with pins along its
// two long edges and the pin-1 dot.
void chip(QPainter &p, const QRectF &body, int pinsPerSide)
{
    // Proportions follow the body, with minimums that keep small packages readable. A body 11 high
    // gets pins 2.42 long, while one 6 high would get 1.32 and is raised to 1.5. Pins lie outside
    // the body rectangle, so callers must leave room above and below it.
    const qreal pinLength = std::max<qreal>(1.5, body.height() * 0.22);
    const qreal pitch = body.width() / pinsPerSide;
    const qreal pinWidth = pitch * 0.5;
    p.setPen(pen(kPinEdge, 0.4));
    p.setBrush(kPin);
    for (int i = 0; i < pinsPerSide; ++i) {
        // Each pin is centred in its own share of the edge. For a body 21 wide starting at 2.5
        // with four pins, the pitch is 5.25, the pin width 2.625 and the first pin starts at
        // 3.8125.
        const qreal x = body.left() + pitch * (i + 0.5) - pinWidth / 2;
        // Both rows run 0.5 units into the body, which is painted afterwards and hides the joint.
        p.drawRect(QRectF(x, body.top() - pinLength, pinWidth, pinLength + 0.5));
        p.drawRect(QRectF(x, body.bottom() - 0.5, pinWidth, pinLength + 0.5));
    }
    QLinearGradient shade(body.topLeft(), body.bottomLeft());
    shade.setColorAt(0, kChipTop);
    shade.setColorAt(1, kChipBottom);
    p.setPen(pen(QColor(0x15, 0x18, 0x1c), 0.6));
    p.setBrush(shade);
    p.drawRoundedRect(body, 1.2, 1.2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x9a, 0xa3, 0xad));
    const qreal dot = std::max<qreal>(1.2, body.height() * 0.18);
    // The dot sits 1.4 times its own diameter in from the left and bottom edges, so it keeps clear
    // of the rounded corner at any body size.
    p.drawEllipse(QPointF(body.left() + dot * 1.4, body.bottom() - dot * 1.4), dot / 2, dot / 2);
}

// The chip the operation icons share, in the lower left.
void operationChip(QPainter &p)
{
    // With its pins this chip spans about 12.6 to 28.4 vertically. The badges reach down past 18,
    // so callers draw the chip first and let the badge cover its corner.
    chip(p, QRectF(2.5, 15, 21, 11), 4);
}

// A round badge in the upper right with a white ring.
void badge(QPainter &p, const QColor &color, const QPointF &centre = {22.5, 9.5}, qreal radius = 8.5)
{
    // The gradient starts up and to the left of the centre, which makes the disc look lit from
    // that side. The default disc spans 14 to 31 across and 1 to 18 down; half of the 1.3 ring
    // lies outside that, still inside the 32-unit grid.
    QRadialGradient fill(centre - QPointF(radius / 3, radius / 3), radius * 1.4);
    fill.setColorAt(0, color.lighter(135));
    fill.setColorAt(1, color);
    p.setPen(pen(Qt::white, 1.3));
    p.setBrush(fill);
    p.drawEllipse(centre, radius, radius);
}

// Draws a straight arrow whose head grows with the stroke width and whose tip lies at `to`. The
// two points must differ, because the direction comes from dividing by their distance.
void arrowGlyph(QPainter &p, const QPointF &from, const QPointF &to, const QColor &color, qreal width)
{
    const QPointF d = to - from;
    const qreal length = std::hypot(d.x(), d.y());
    const QPointF u = d / length;
    // u points along the arrow and n across it. For readChip's arrow from (22.5, 15) to (22.5, 4),
    // u is (0, -1) and n is (1, 0); the head is 4.56 long, so the neck lies at y 8.56 and the head
    // spreads 4.33 to either side.
    const QPointF n(-u.y(), u.x());
    const qreal head = width * 1.9;
    const QPointF neck = to - u * head;
    p.setPen(pen(color, width));
    // The shaft runs slightly into the head so that no seam shows between them.
    p.drawLine(from, neck + u * 0.3);
    QPainterPath tip;
    tip.moveTo(to);
    tip.lineTo(neck + n * head * 0.95);
    tip.lineTo(neck - n * head * 0.95);
    tip.closeSubpath();
    p.setPen(pen(color, 0.6));
    p.setBrush(color);
    p.drawPath(tip);
}

// Draws a sheet of paper with its upper right corner folded and as many text lines as its height
// allows.
void page(QPainter &p, const QRectF &r)
{
    const qreal fold = r.width() * 0.32;
    QPainterPath sheet;
    sheet.moveTo(r.topLeft());
    sheet.lineTo(r.right() - fold, r.top());
    sheet.lineTo(r.right(), r.top() + fold);
    sheet.lineTo(r.bottomRight());
    sheet.lineTo(r.bottomLeft());
    sheet.closeSubpath();
    p.setPen(pen(QColor(0x70, 0x78, 0x82), 0.9));
    p.setBrush(Qt::white);
    p.drawPath(sheet);
    // The flap is left open on purpose of its outline: filling closes the shape, but only the two
    // inner edges are stroked here, since the diagonal already belongs to the sheet.
    QPainterPath corner;
    corner.moveTo(r.right() - fold, r.top());
    corner.lineTo(r.right() - fold, r.top() + fold);
    corner.lineTo(r.right(), r.top() + fold);
    p.setBrush(QColor(0xdd, 0xe2, 0xe8));
    p.drawPath(corner);
    p.setPen(pen(QColor(0xa8, 0xb4, 0xc2), 1.0));
    // Lines start below the fold and stop short of the bottom edge. The page of newPage, 18 x 25
    // from y 3, gets five, from 11.76 to 24.56; the smaller one in openFolder gets two.
    for (qreal y = r.top() + fold + 3; y < r.bottom() - 2; y += 3.2)
        p.drawLine(QPointF(r.left() + 3, y), QPointF(r.right() - 3, y));
}

// 0: open a file.
void openFolder(QPainter &p)
{
    QPainterPath back;
    back.moveTo(3, 8);
    back.lineTo(11, 8);
    back.lineTo(13.5, 10.5);
    back.lineTo(26, 10.5);
    back.lineTo(26, 26);
    back.lineTo(3, 26);
    back.closeSubpath();
    p.setPen(pen(QColor(0xa8, 0x74, 0x10), 1.0));
    p.setBrush(QColor(0xe0, 0xa8, 0x30));
    p.drawPath(back);
    // The page goes between the back and the front of the folder. The front is painted last from y
    // 15 down and hides the page's lower part, so the sheet seems to stand inside.
    page(p, QRectF(8, 5, 14, 15));
    QPainterPath front;
    front.moveTo(3, 26);
    front.lineTo(7.5, 15);
    front.lineTo(30, 15);
    front.lineTo(25.5, 26);
    front.closeSubpath();
    QLinearGradient shade(0, 15, 0, 26);
    shade.setColorAt(0, QColor(0xff, 0xd8, 0x6a));
    shade.setColorAt(1, QColor(0xf2, 0xb8, 0x3a));
    p.setPen(pen(QColor(0xa8, 0x74, 0x10), 1.0));
    p.setBrush(shade);
    p.drawPath(front);
}

// 1: a new, empty image.
void newPage(QPainter &p)
{
    page(p, QRectF(6, 3, 18, 25));
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    p.drawEllipse(QPointF(24, 24), 6.5, 6.5);
    p.setPen(pen(Qt::white, 2.2));
    p.drawLine(QPointF(24, 20.5), QPointF(24, 27.5));
    p.drawLine(QPointF(20.5, 24), QPointF(27.5, 24));
}

// 2: read the chip into the image: an arrow leaving the chip.
void readChip(QPainter &p)
{
    operationChip(p);
    badge(p, kBlue);
    arrowGlyph(p, QPointF(22.5, 15), QPointF(22.5, 4), Qt::white, 2.4);
}

// 3: program the image into the chip: an arrow entering the chip.
void programChip(QPainter &p)
{
    operationChip(p);
    badge(p, kRed);
    arrowGlyph(p, QPointF(22.5, 4), QPointF(22.5, 15), Qt::white, 2.4);
}

// 4: erase the chip: an eraser rubbing over it.
void eraseChip(QPainter &p)
{
    operationChip(p);
    p.save();
    // The eraser is drawn around the origin and then placed, so it turns about its own middle. A
    // negative angle turns it anticlockwise, which lowers its left end towards the chip.
    p.translate(21, 9);
    p.rotate(-35);
    const QRectF rubber(-9, -4.5, 18, 9);
    p.setPen(pen(QColor(0x7a, 0x2a, 0x3a), 0.9));
    p.setBrush(QColor(0xf4, 0x8f, 0xa6));
    p.drawRoundedRect(rubber, 1.5, 1.5);
    p.setBrush(QColor(0x3f, 0x7f, 0xd9));
    // The blue sleeve covers the right 10 of the 18 units and leaves the pink end showing at the
    // chip.
    p.drawRoundedRect(QRectF(-1, -4.5, 10, 9), 1.5, 1.5);
    // The streaks below use plain grid coordinates, so the shift and rotation must be undone
    // first.
    p.restore();
    p.setPen(pen(QColor(0xff, 0xff, 0xff, 0xd0), 1.1));
    p.drawLine(QPointF(5, 12), QPointF(11, 12));
    p.drawLine(QPointF(3, 9.5), QPointF(8, 9.5));
}

// 5: verify the chip against the image: a check mark.
void verifyChip(QPainter &p)
{
    operationChip(p);
    badge(p, kGreen);
    QPainterPath tick;
    tick.moveTo(18, 9.8);
    tick.lineTo(21.3, 13.2);
    tick.lineTo(27.2, 5.8);
    p.setPen(pen(Qt::white, 2.6));
    // Without this the badge's gradient brush would still be set and would fill the triangle
    // between the ends of the tick.
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
}

// 6: a whole cycle (erase, program, verify): circling arrows.
void cycleChip(QPainter &p)
{
    operationChip(p);
    badge(p, kOrange);
    const QRectF ring(17.5, 4.5, 10, 10);
    p.setPen(pen(Qt::white, 2.0));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. This arc
    // runs from 100 to 350 degrees and leaves the upper right open; the arrowhead sits at the 100
    // degree end and points right, so the cycle reads as clockwise.
    p.drawArc(ring, 100 * 16, 250 * 16);
    QPainterPath tip;
    tip.moveTo(21.0, 2.2);
    tip.lineTo(25.6, 4.9);
    tip.lineTo(21.0, 7.6);
    tip.closeSubpath();
    p.setPen(pen(Qt::white, 0.5));
    p.setBrush(Qt::white);
    p.drawPath(tip);
}

// 7: chip type: three packages of different sizes.
void chipTypes(QPainter &p)
{
    // The packages are painted from top to bottom, so where neighbouring pin rows overlap slightly
    // the lower package lies on top.
    chip(p, QRectF(14, 4, 14, 7), 3);
    chip(p, QRectF(10, 13.5, 18, 7), 4);
    chip(p, QRectF(3, 23, 25, 6), 6);
}

// Paints a shaded disc with one white glyph in its middle.
void glyphCircle(QPainter &p, const QColor &color, const QString &glyph)
{
    const QPointF centre(16, 16);
    QRadialGradient fill(QPointF(12, 11), 18);
    fill.setColorAt(0, color.lighter(140));
    fill.setColorAt(1, color.darker(110));
    p.setPen(pen(color.darker(150), 1.0));
    p.setBrush(fill);
    p.drawEllipse(centre, 13.5, 13.5);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(20);
    // The glyph becomes a path so that it can be centred by its drawn outline. Centring by font
    // metrics would include the side and line spacing and leave it off the middle.
    QPainterPath text;
    text.addText(0, 0, font, glyph);
    const QRectF box = text.boundingRect();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(text.translated(centre - box.center()));
}

// 8: help.
void help(QPainter &p)
{
    glyphCircle(p, kBlue, QStringLiteral("?"));
}

// 9: serial port: a nine-pin D connector with its cable.
void serialPort(QPainter &p)
{
    p.setPen(pen(QColor(0x3a, 0x3a, 0x3a), 3.2));
    p.setBrush(Qt::NoBrush);
    // The cable is drawn first because the connector plate and the small plug at the end cover its
    // upper end.
    QPainterPath cable;
    cable.moveTo(16, 22);
    cable.cubicTo(16, 29, 26, 26, 29, 31);
    p.drawPath(cable);
    p.setPen(pen(QColor(0x55, 0x5d, 0x66), 0.9));
    p.setBrush(QColor(0xb8, 0xc0, 0xc8));
    p.drawRoundedRect(QRectF(1.5, 5, 29, 14), 2, 2);
    p.setBrush(QColor(0x8d, 0x96, 0xa0));
    p.drawEllipse(QPointF(4.3, 12), 1.6, 1.6);
    p.drawEllipse(QPointF(27.7, 12), 1.6, 1.6);
    QPainterPath shell;
    shell.moveTo(7.5, 7.5);
    shell.lineTo(24.5, 7.5);
    shell.lineTo(22.5, 16.5);
    shell.lineTo(9.5, 16.5);
    shell.closeSubpath();
    p.setPen(pen(QColor(0x20, 0x24, 0x28), 0.9));
    p.setBrush(QColor(0x34, 0x3a, 0x42));
    p.drawPath(shell);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf0, 0xc8, 0x50));
    for (int i = 0; i < 5; ++i)
        p.drawEllipse(QPointF(10.2 + i * 2.9, 10.3), 0.95, 0.95);
    // The lower row is shifted by half the 2.9 spacing, 11.65 against 10.2, which puts four pins
    // between five and centres both rows on x 16.
    for (int i = 0; i < 4; ++i)
        p.drawEllipse(QPointF(11.65 + i * 2.9, 13.7), 0.95, 0.95);
    p.setPen(pen(QColor(0x55, 0x5d, 0x66), 0.9));
    p.setBrush(QColor(0x60, 0x68, 0x72));
    p.drawRect(QRectF(13, 19, 6, 4));
}

// 10: exit: an open door with an arrow leaving through it.
void exitDoor(QPainter &p)
{
    p.setPen(pen(QColor(0x55, 0x3a, 0x20), 1.0));
    p.setBrush(QColor(0xe8, 0xe0, 0xd0));
    p.drawRect(QRectF(4, 3, 15, 26));
    // The door hangs on the frame's left edge, and its free edge drops to 31, below the frame's
    // 29, to look swung towards the viewer. It keeps the frame's pen, as only the brush changes.
    QPainterPath door;
    door.moveTo(4, 3);
    door.lineTo(13, 6);
    door.lineTo(13, 31);
    door.lineTo(4, 29);
    door.closeSubpath();
    QLinearGradient wood(4, 0, 13, 0);
    wood.setColorAt(0, QColor(0xa0, 0x6a, 0x35));
    wood.setColorAt(1, QColor(0x7a, 0x4c, 0x22));
    p.setBrush(wood);
    p.drawPath(door);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf0, 0xd0, 0x60));
    p.drawEllipse(QPointF(11, 17.5), 1.1, 1.1);
    arrowGlyph(p, QPointF(15, 16), QPointF(30, 16), kRed, 3.0);
}

// 11: about.
void about(QPainter &p)
{
    glyphCircle(p, QColor(0x2a, 0x8c, 0xa8), QStringLiteral("i"));
}

// 12: save the image: a floppy disk.
void save(QPainter &p)
{
    QPainterPath body;
    body.moveTo(4, 3);
    body.lineTo(24.5, 3);
    body.lineTo(29, 7.5);
    body.lineTo(29, 29);
    body.lineTo(4, 29);
    body.closeSubpath();
    QLinearGradient blue(0, 3, 0, 29);
    blue.setColorAt(0, QColor(0x4a, 0x7f, 0xd8));
    blue.setColorAt(1, QColor(0x23, 0x4f, 0xa0));
    p.setPen(pen(QColor(0x1a, 0x36, 0x6e), 1.0));
    p.setBrush(blue);
    p.drawPath(body);
    p.setPen(pen(QColor(0x70, 0x78, 0x80), 0.8));
    p.setBrush(QColor(0xd8, 0xdd, 0xe2));
    p.drawRect(QRectF(9, 3.5, 13, 8.5));
    p.setBrush(QColor(0x40, 0x48, 0x52));
    p.drawRect(QRectF(17.5, 5, 3, 5.5));
    p.setPen(pen(QColor(0x9a, 0xa8, 0xb8), 0.8));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(7.5, 16, 18, 12), 1, 1);
    p.setPen(pen(QColor(0xb0, 0xbc, 0xca), 1.0));
    p.drawLine(QPointF(10, 20), QPointF(23, 20));
    p.drawLine(QPointF(10, 23.5), QPointF(23, 23.5));
}

// 13: settings: a gear.
void gear(QPainter &p)
{
    const QPointF centre(16, 16);
    QPainterPath wheel;
    const int teeth = 8;
    for (int i = 0; i < teeth * 2; ++i) {
        // The rim is made of 16 equal steps of 22.5 degrees, even ones at radius 14 for teeth and
        // odd ones at 10.5 for gaps. Step 0 runs from -11.25 to 11.25 degrees and step 1 goes on
        // from there, so the jump in radius draws the tooth's flank.
        const qreal a0 = (i - 0.5) * M_PI / teeth;
        const qreal a1 = (i + 0.5) * M_PI / teeth;
        const qreal r = (i % 2 == 0) ? 14.0 : 10.5;
        const QPointF q0 = centre + QPointF(std::cos(a0), std::sin(a0)) * r;
        const QPointF q1 = centre + QPointF(std::cos(a1), std::sin(a1)) * r;
        if (i == 0)
            wheel.moveTo(q0);
        else
            wheel.lineTo(q0);
        wheel.lineTo(q1);
    }
    wheel.closeSubpath();
    QPainterPath hole;
    hole.addEllipse(centre, 4.5, 4.5);
    QRadialGradient metal(QPointF(12, 11), 20);
    metal.setColorAt(0, QColor(0xc8, 0xcf, 0xd6));
    metal.setColorAt(1, QColor(0x6e, 0x78, 0x84));
    p.setPen(pen(QColor(0x40, 0x48, 0x52), 1.0));
    p.setBrush(metal);
    // Subtracting the hole leaves it transparent, so the background shows through the hub.
    p.drawPath(wheel.subtracted(hole));
}

// 14: status register: the chip with a row of bit cells, some set.
void registerChip(QPainter &p)
{
    operationChip(p);
    // The pattern only chooses the fill colours. Its length, the loop bound and the frame below
    // belong together: six cells at a spacing of 3.9 give the frame's width of 23.4.
    const bool bits[] = {true, false, true, true, false, true};
    for (int i = 0; i < 6; ++i) {
        const QRectF cell(8.5 + i * 3.9, 2.5, 3.4, 8);
        p.setPen(pen(QColor(0x1f, 0x5f, 0x2e), 0.7));
        p.setBrush(bits[i] ? kGreen : QColor(0xee, 0xf2, 0xee));
        p.drawRect(cell);
    }
    p.setPen(pen(kOutline, 0.8));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(8.5, 2.5, 23.4, 8));
}

// 15: blank check: a magnifying glass over the chip.
void blankCheck(QPainter &p)
{
    operationChip(p);
    const QPointF lens(20, 10);
    p.setPen(pen(QColor(0x5a, 0x3a, 0x1a), 3.4));
    // The handle comes before the lens so that the rim covers its rounded inner end.
    p.drawLine(QPointF(25.5, 15.5), QPointF(30, 20));
    QRadialGradient glass(lens - QPointF(2, 2), 8);
    // Both glass colours are partly transparent, so the chip stays faintly visible through the
    // lens.
    glass.setColorAt(0, QColor(0xff, 0xff, 0xff, 0xe0));
    glass.setColorAt(1, QColor(0xb8, 0xdc, 0xf8, 0xc0));
    p.setPen(pen(QColor(0x3a, 0x42, 0x4c), 2.0));
    p.setBrush(glass);
    p.drawEllipse(lens, 7, 7);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(6);
    QPainterPath text;
    text.addText(0, 0, font, QStringLiteral("FF"));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x4a, 0x54, 0x60));
    p.drawPath(text.translated(lens - text.boundingRect().center()));
}

// The Erase dialog's warning sign.
void warning(QPainter &p)
{
    QPainterPath sign;
    sign.moveTo(16, 2.5);
    sign.lineTo(30, 28);
    sign.lineTo(2, 28);
    sign.closeSubpath();
    QLinearGradient yellow(0, 2, 0, 28);
    yellow.setColorAt(0, QColor(0xff, 0xe0, 0x5a));
    yellow.setColorAt(1, QColor(0xf2, 0xb0, 0x10));
    p.setPen(pen(QColor(0x8a, 0x5a, 0x00), 1.6));
    p.setBrush(yellow);
    p.drawPath(sign);
    p.setPen(pen(QColor(0x20, 0x20, 0x20), 3.2));
    // With its round caps the bar ends near y 21.1 and the dot begins at 22.2, which keeps the two
    // apart.
    p.drawLine(QPointF(16, 11), QPointF(16, 19.5));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x20, 0x20, 0x20));
    p.drawEllipse(QPointF(16, 24), 1.8, 1.8);
}

// The register dialog's picture: eight bit switches, the top row set.
void bitSwitches(QPainter &p)
{
    p.setPen(pen(QColor(0x1a, 0x36, 0x6e), 1.0));
    p.setBrush(QColor(0x2f, 0x5f, 0xb0));
    p.drawRoundedRect(QRectF(1.5, 5, 29, 22), 2.5, 2.5);
    const bool on[] = {true, false, true, true, false, false, true, false};
    for (int i = 0; i < 8; ++i) {
        // The switches fill two rows of four. For i = 6 the column is 2 and the row the lower one,
        // giving x 17.2 and y 17.2; it is on, so its knob goes to the top of the slot. An off knob
        // sits 3 units lower, with the same 0.6 margin at the bottom.
        const qreal x = 3.6 + (i % 4) * 6.8;
        const qreal y = (i < 4) ? 7.2 : 17.2;
        p.setPen(pen(QColor(0x10, 0x20, 0x40), 0.6));
        p.setBrush(QColor(0x18, 0x28, 0x48));
        p.drawRect(QRectF(x, y, 4.6, 7.6));
        p.setBrush(on[i] ? Qt::white : QColor(0xc0, 0xc8, 0xd0));
        p.drawRect(QRectF(x + 0.6, on[i] ? y + 0.6 : y + 3.6, 3.4, 3.4));
    }
}

// The window icon: the programmer box with a chip in its lever socket.
void programmerBox(QPainter &p)
{
    // This drawing also serves the logo, the application PNGs and the SVG, so a change here shows
    // in all of them. It must stay within the 32-unit grid that those callers scale.
    QLinearGradient box(0, 1, 0, 31);
    box.setColorAt(0, QColor(0x2f, 0x6f, 0xd6));
    box.setColorAt(1, QColor(0x16, 0x3c, 0x88));
    p.setPen(pen(QColor(0x0e, 0x28, 0x5c), 1.0));
    p.setBrush(box);
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 5, 5);
    p.setPen(pen(QColor(0x60, 0x68, 0x72), 0.7));
    p.setBrush(QColor(0xe4, 0xe8, 0xec));
    p.drawRoundedRect(QRectF(6, 5, 20, 22), 1.5, 1.5);
    p.setPen(pen(QColor(0x9a, 0xa2, 0xac), 1.6));
    p.drawLine(QPointF(8.5, 6.5), QPointF(8.5, 1.8));
    p.setPen(Qt::NoPen);
    p.setBrush(kRed);
    p.drawEllipse(QPointF(8.5, 2.2), 1.6, 1.6);
    chip(p, QRectF(11, 11, 12, 11), 4);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x6e, 0xe0, 0x7e));
    p.drawEllipse(QPointF(25.5, 28), 1.3, 1.3);
}

// The About box logo, 136 x 72.
void logo(QPainter &p)
{
    QLinearGradient sky(0, 0, 136, 72);
    sky.setColorAt(0, QColor(0x1f, 0x4f, 0xb0));
    sky.setColorAt(1, QColor(0x12, 0x8a, 0x9c));
    p.setPen(Qt::NoPen);
    p.setBrush(sky);
    p.drawRoundedRect(QRectF(0.5, 0.5, 135, 71), 8, 8);
    p.save();
    p.translate(6, 14);
    // The box takes up 41.6 units at this scale and ends at x 47.6, which leaves the title free to
    // start at 53.
    p.scale(1.3, 1.3);
    programmerBox(p);
    p.restore();
    QFont title(QStringLiteral("DejaVu Sans"));
    title.setBold(true);
    title.setPixelSize(16);
    QPainterPath name;
    name.addText(53, 35, title, QStringLiteral("Zazovod"));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 70));
    // The shadow is the same outline moved by one unit and must be painted before the white text.
    p.drawPath(name.translated(1, 1));
    p.setBrush(Qt::white);
    p.drawPath(name);
    QFont sub(QStringLiteral("DejaVu Sans"));
    sub.setPixelSize(9);
    QPainterPath line;
    line.addText(54, 50, sub, QStringLiteral("EEPROM"));
    line.addText(54, 61, sub, QStringLiteral("programmer"));
    p.setBrush(QColor(0xd8, 0xf0, 0xff));
    p.drawPath(line);
}

// The window icon as SVG, drawn by the same strokes on its 32-unit grid.
bool writeSvgIcon(const QString &path)
{
    QSvgGenerator svg;
    svg.setFileName(path);
    svg.setSize(QSize(32, 32));
    // A view box equal to the size makes one drawing unit one SVG unit. These settings have to be
    // made before painting begins.
    svg.setViewBox(QRectF(0, 0, 32, 32));
    svg.setTitle(QStringLiteral("Zazovod"));
    svg.setDescription(QStringLiteral("The programmer box with a chip in its lever socket"));
    QPainter p;
    if (!p.begin(&svg))
        return false;
    p.setRenderHint(QPainter::Antialiasing);
    programmerBox(p);
    // Ending the painter completes the SVG document, so its result counts as part of the success
    // reported to main.
    return p.end();
}

// One file to produce. The width and height are both the output size in pixels and the logical
// area given to `draw`, so a function made for the 32-unit grid needs its own scaling at other
// sizes.
struct Picture {
    QString file;
    int width;
    int height;
    Painter draw;
};

} // namespace

// Writes the pictures in order and stops at the first failure, leaving the files already written
// in place. Returns 2 for a wrong argument count, 1 when a file cannot be written and 0 on
// success.
int main(int argc, char *argv[])
{
    // Fonts need the application object, so it must exist before any text is drawn. It also
    // removes the Qt options it recognises from the arguments, which is why the count is checked
    // afterwards.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "usage: zazovod_make_icons <output folder>\n";
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // The position in this list becomes the number in the file name, padded to two digits:
    // programChip at index 3 goes to image03.png. Reordering entries changes which picture each
    // file holds.
    const Painter imageList[16] = {openFolder, newPage, readChip, programChip, eraseChip, verifyChip,
                                   cycleChip, chipTypes, help, serialPort, exitDoor, about,
                                   save, gear, registerChip, blankCheck};
    QList<Picture> pictures;
    for (int i = 0; i < 16; ++i)
        pictures.append({QStringLiteral("image%1.png").arg(i, 2, 10, QLatin1Char('0')), 32, 32, imageList[i]});
    pictures.append({QStringLiteral("warning.png"), 32, 32, warning});
    pictures.append({QStringLiteral("bits.png"), 32, 32, bitSwitches});
    pictures.append({QStringLiteral("logo.png"), 136, 72, logo});
    for (int size : {16, 32, 48, 64, 128, 256}) {
        // The size is captured by value because the drawing runs in the later loop. This scale
        // multiplies the one in render: at 48 pixels, 1.5 times 4 gives six canvas pixels per grid
        // unit.
        pictures.append({QStringLiteral("app%1.png").arg(size), size, size, [size](QPainter &p) {
                             p.scale(size / 32.0, size / 32.0);
                             programmerBox(p);
                         }});
    }
    for (const Picture &picture : pictures) {
        const QString path = out.filePath(picture.file);
        if (!render(picture.width, picture.height, picture.draw).save(path)) {
            QTextStream(stderr) << "cannot write " << path << '\n';
            return 1;
        }
    }
    const QString svgPath = out.filePath(QStringLiteral("app.svg"));
    if (!writeSvgIcon(svgPath)) {
        QTextStream(stderr) << "cannot write " << svgPath << '\n';
        return 1;
    }
    return 0;
}
