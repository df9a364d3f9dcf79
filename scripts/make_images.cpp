// Draws the template images of the windows into Kestrin/resources/images (run by hand after
// changing a picture; the PNGs are part of the sources). Each image is a black shape on a
// transparent ground, so that the program can tint it with a named colour.
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <functional>

namespace {

// Width and height of each image in pixels. The shapes below are written in fixed coordinates for
// a 64 by 64 square, so another value would crop them or leave a margin, not scale them.
constexpr int side = 64;

// Draws one picture and writes it as a PNG. Each call has its own image and painter, so a pen,
// mode or transform set by one drawing can't leak into the next.
void save(const QString &folder, const QString &name, const std::function<void(QPainter &)> &draw)
{
    // The format needs an alpha channel, both for the transparent ground and for the shapes that
    // are erased later.
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels until it is filled.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawings start with a black fill and no outline. Those made of lines have to set a pen, and
    // closed shapes that should stay hollow also need Qt::NoBrush.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    draw(painter);
    // Painting has to be finished before the image is written.
    painter.end();
    // Saving doesn't create folders, so main makes the target folder first.
    image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Black pen with round ends and corners. A line reaches half its width beyond its coordinates, so
// stroke(7) ending at x = 58 covers up to 61.5; the shapes leave room for that within the 64
// pixels.
QPen stroke(double width)
{
    QPen pen(Qt::black, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// A filled circle with a shape cut out of it.
void circleWith(QPainter &p, const std::function<void(QPainter &)> &cut)
{
    p.drawEllipse(QRectF(4, 4, 56, 56));
    // In this mode whatever is painted becomes transparent, whatever its colour, so the cut can
    // use the same black pens and brushes as an ordinary drawing.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    cut(p);
    // Only the mode is put back. A pen or brush set by the cut stays in force for anything drawn
    // afterwards.
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// Used as a cut by both circleWith() and squareWith(), whose shapes fill the same box from 4 to
// 60, so one set of points suits both.
void tick(QPainter &q)
{
    q.setPen(stroke(7));
    q.setBrush(Qt::NoBrush);
    q.drawPolyline(QPolygonF({QPointF(19, 33), QPointF(28, 42), QPointF(45, 23)}));
}

} // namespace

int main(int argc, char **argv)
{
    // Needed before any text is drawn, because Qt's font handling depends on the application
    // object.
    QGuiApplication app(argc, argv);
    // The default is relative to the working directory, so without an argument the program has to
    // be started from the folder that holds Kestrin.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("Kestrin/resources/images");
    QDir().mkpath(folder);

    save(folder, QStringLiteral("Checkmark"), [](QPainter &p) { circleWith(p, tick); });
    save(folder, QStringLiteral("checkmark.circle.fill"), [](QPainter &p) { circleWith(p, tick); });
    save(folder, QStringLiteral("Isolated"), [](QPainter &p) {
        // A pin: the site is held to one version.
        QPainterPath pin;
        // The head is a circle of radius 18 about (32, 22). The upper corners of the triangle
        // below lie inside it, so the two join without a gap.
        pin.addEllipse(QRectF(14, 4, 36, 36));
        QPainterPath point;
        point.moveTo(19, 30);
        point.lineTo(32, 60);
        point.lineTo(45, 30);
        point.closeSubpath();
        // United into one outline, because the default odd-even fill would leave a hole where two
        // overlapping subpaths meet.
        p.drawPath(pin.united(point));
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        // The hole shares the centre (32, 22) with the head and has radius 8, which leaves a ring
        // 10 pixels wide.
        p.drawEllipse(QRectF(24, 14, 16, 16));
    });
    save(folder, QStringLiteral("IconLinked"), [](QPainter &p) {
        p.setPen(stroke(7));
        p.setBrush(Qt::NoBrush);
        // The corner radius of 10 is half the height, so the ends are half circles. The links span
        // x from 6 to 36 and from 28 to 58, and so overlap by 8 pixels.
        p.drawRoundedRect(QRectF(6, 22, 30, 20), 10, 10);
        p.drawRoundedRect(QRectF(28, 22, 30, 20), 10, 10);
    });
    save(folder, QStringLiteral("IconParked"), [](QPainter &p) {
        QPainterPath shape;
        shape.moveTo(4, 14);
        shape.lineTo(24, 14);
        shape.lineTo(30, 20);
        shape.lineTo(60, 20);
        shape.lineTo(60, 54);
        shape.lineTo(4, 54);
        shape.closeSubpath();
        p.drawPath(shape);
    });
    save(folder, QStringLiteral("IconDefault"), [](QPainter &p) {
        QPolygonF star;
        // Ten corners, 36 degrees apart, alternate between the tips at radius 28 and the notches
        // at radius 12. The first angle is -90 degrees, which points up because y grows downwards:
        // i = 0 gives (32, 6).
        for (int i = 0; i < 10; ++i) {
            const double radius = i % 2 ? 12 : 28;
            const double angle = -M_PI / 2 + i * M_PI / 5;
            // The centre is at y = 34, not 32, because the top tip reaches 28 up while the lowest
            // tips reach only about 22.7 down. The star then spans y from 6 to about 56.7.
            star << QPointF(32 + radius * std::cos(angle), 34 + radius * std::sin(angle));
        }
        p.drawPolygon(star);
    });
    save(folder, QStringLiteral("IconProxy"), [](QPainter &p) {
        p.setPen(stroke(6));
        p.setBrush(Qt::NoBrush);
        // The shaft stops 2 pixels short of the tip at x = 54, so its round end stays inside the
        // arrow head. The lower arrow is this one turned by half a turn about (32, 33).
        p.drawLine(QPointF(8, 22), QPointF(52, 22));
        p.drawPolyline(QPolygonF({QPointF(42, 12), QPointF(54, 22), QPointF(42, 32)}));
        p.drawLine(QPointF(56, 44), QPointF(12, 44));
        p.drawPolyline(QPolygonF({QPointF(22, 34), QPointF(10, 44), QPointF(22, 54)}));
    });
    save(folder, QStringLiteral("php"), [](QPainter &p) {
        p.drawEllipse(QRectF(2, 14, 60, 36));
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        // If this font isn't installed, Qt substitutes another and the letters change shape.
        QFont font(QStringLiteral("DejaVu Sans"));
        // Sized in pixels, so that the result doesn't depend on the screen resolution.
        font.setPixelSize(20);
        font.setBold(true);
        p.setFont(font);
        // Text is drawn with the pen, and save() set none. The colour has no effect while the mode
        // is Clear.
        p.setPen(Qt::black);
        p.drawText(QRectF(2, 14, 60, 36), Qt::AlignCenter, QStringLiteral("php"));
    });
    save(folder, QStringLiteral("lock"), [](QPainter &p) {
        p.setPen(stroke(7));
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from the right, so this is
        // the top half of the ellipse. It ends at (46, 22) and (18, 22), where the two straight
        // sides begin.
        p.drawArc(QRectF(18, 6, 28, 32), 0, 180 * 16);
        p.drawLine(QPointF(18, 22), QPointF(18, 30));
        p.drawLine(QPointF(46, 22), QPointF(46, 30));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        // Starts at y = 28, above the lower ends of the shackle at y = 30, so that no gap shows
        // between them.
        p.drawRoundedRect(QRectF(10, 28, 44, 30), 6, 6);
    });
    save(folder, QStringLiteral("globe"), [](QPainter &p) {
        p.setPen(stroke(4));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(6, 6, 52, 52));
        p.drawEllipse(QRectF(20, 6, 24, 52));
        p.drawLine(QPointF(6, 32), QPointF(58, 32));
        // At 13 pixels from the middle, the circle of radius 26 is about 22.5 wide on each side,
        // so lines from x = 10 to 54 end on its edge.
        p.drawLine(QPointF(10, 19), QPointF(54, 19));
        p.drawLine(QPointF(10, 45), QPointF(54, 45));
    });
    const auto glyphCircle = [&](const QString &name, const QString &glyph) {
        save(folder, name, [glyph](QPainter &p) {
            circleWith(p, [glyph](QPainter &q) {
                QFont font(QStringLiteral("DejaVu Sans"));
                font.setPixelSize(40);
                font.setBold(true);
                q.setFont(font);
                q.setPen(Qt::black);
                // Centred in the bounding box of the circle, so any single character lands in the
                // middle.
                q.drawText(QRectF(4, 4, 56, 56), Qt::AlignCenter, glyph);
            });
        });
    };
    glyphCircle(QStringLiteral("questionmark.circle.fill"), QStringLiteral("?"));
    glyphCircle(QStringLiteral("exclamationmark.circle.fill"), QStringLiteral("!"));
    glyphCircle(QStringLiteral("info.circle.fill"), QStringLiteral("i"));
    // The menu widgets, the preferences tabs and the welcome tour.
    const auto gear = [](QPainter &p, bool filled) {
        QPainterPath teeth;
        for (int i = 0; i < 8; ++i) {
            // The last step added applies first: each tooth is drawn above the origin, turned by i
            // times 45 degrees, then moved to the centre. For i = 2 its outer end comes to (61,
            // 32).
            QTransform turn;
            turn.translate(32, 32);
            turn.rotate(i * 45);
            QPainterPath tooth;
            // Reaches from 15 to 29 pixels out from the centre, so it overlaps the body of radius
            // 20 and is firmly joined to it.
            tooth.addRoundedRect(QRectF(-6, -29, 12, 14), 3, 3);
            teeth.addPath(turn.map(tooth));
        }
        QPainterPath body;
        body.addEllipse(QPointF(32, 32), 20, 20);
        QPainterPath shape = body.united(teeth);
        QPainterPath hole;
        hole.addEllipse(QPointF(32, 32), filled ? 8 : 11, filled ? 8 : 11);
        // The outline gear loses the disc of radius 15, which leaves a rim 5 pixels wide with the
        // teeth. A separate hub ring from radius 5 to 9 is then added inside it.
        if (!filled) {
            QPainterPath inner;
            inner.addEllipse(QPointF(32, 32), 15, 15);
            shape = shape.subtracted(inner);
            QPainterPath ring;
            ring.addEllipse(QPointF(32, 32), 9, 9);
            QPainterPath ringHole;
            ringHole.addEllipse(QPointF(32, 32), 5, 5);
            shape = shape.united(ring.subtracted(ringHole));
        } else {
            shape = shape.subtracted(hole);
        }
        p.drawPath(shape);
    };
    save(folder, QStringLiteral("gearshape.fill"), [&](QPainter &p) { gear(p, true); });
    save(folder, QStringLiteral("gearshape"), [&](QPainter &p) { gear(p, false); });
    // The bare tick. Its name differs only in case from "Checkmark", the tick cut out of a circle.
    save(folder, QStringLiteral("checkmark"), [](QPainter &p) {
        p.setPen(stroke(9));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(10, 34), QPointF(25, 49), QPointF(54, 16)}));
    });
    save(folder, QStringLiteral("xmark"), [](QPainter &p) {
        p.setPen(stroke(9));
        p.drawLine(QPointF(14, 14), QPointF(50, 50));
        p.drawLine(QPointF(50, 14), QPointF(14, 50));
    });
    save(folder, QStringLiteral("bolt.circle.fill"), [](QPainter &p) {
        circleWith(p, [](QPainter &q) {
            q.drawPolygon(QPolygonF({QPointF(36, 12), QPointF(20, 36), QPointF(31, 36), QPointF(27, 52),
                                     QPointF(44, 27), QPointF(33, 27)}));
        });
    });
    save(folder, QStringLiteral("list.bullet.circle.fill"), [](QPainter &p) {
        circleWith(p, [](QPainter &q) {
            for (int row = 0; row < 3; ++row) {
                // Gives y = 21, 32 and 43, so the three rows are centred on the circle.
                const double y = 21 + row * 11;
                q.drawEllipse(QPointF(20, y), 3.5, 3.5);
                q.drawRoundedRect(QRectF(27, y - 2.5, 20, 5), 2.5, 2.5);
            }
        });
    });
    save(folder, QStringLiteral("pin.circle.fill"), [](QPainter &p) {
        circleWith(p, [](QPainter &q) {
            q.drawEllipse(QPointF(32, 25), 9, 9);
            // Begins at y = 30, inside the head that reaches down to 34. Overlapping shapes are
            // harmless here, since erasing twice changes nothing.
            q.drawRoundedRect(QRectF(30, 30, 4, 20), 2, 2);
        });
    });
    save(folder, QStringLiteral("paintbrush"), [](QPainter &p) {
        p.setPen(stroke(6));
        p.setBrush(Qt::NoBrush);
        p.drawLine(QPointF(52, 8), QPointF(28, 36));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        QPainterPath tip;
        // The tip's straight top edge runs through the end of the handle at (28, 36), so the two
        // parts touch.
        tip.moveTo(26, 32);
        tip.cubicTo(14, 32, 16, 48, 8, 56);
        tip.cubicTo(24, 58, 36, 50, 32, 38);
        tip.closeSubpath();
        p.drawPath(tip);
    });
    save(folder, QStringLiteral("eye"), [](QPainter &p) {
        p.setPen(stroke(5));
        p.setBrush(Qt::NoBrush);
        QPainterPath lid;
        lid.moveTo(4, 32);
        // A quadratic curve gets only halfway to its control point: with y = 4 the lid peaks at
        // 18, and the lower one with y = 60 bottoms out at 46.
        lid.quadTo(32, 4, 60, 32);
        lid.quadTo(32, 60, 4, 32);
        p.drawPath(lid);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawEllipse(QPointF(32, 32), 9, 9);
    });
    save(folder, QStringLiteral("bell.badge"), [](QPainter &p) {
        QPainterPath bell;
        bell.moveTo(10, 48);
        bell.lineTo(54, 48);
        bell.lineTo(48, 40);
        bell.lineTo(48, 28);
        bell.cubicTo(48, 14, 40, 10, 32, 10);
        bell.cubicTo(24, 10, 16, 14, 16, 28);
        bell.lineTo(16, 40);
        bell.closeSubpath();
        p.drawPath(bell);
        p.drawEllipse(QPointF(32, 54), 6, 5);
        // Erases a disc of radius 12 from the bell before the badge of radius 8 is painted, which
        // leaves a clear gap of 4 pixels around the badge.
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.drawEllipse(QPointF(50, 14), 12, 12);
        // Without this the badge would be erased as well.
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.drawEllipse(QPointF(50, 14), 8, 8);
    });
    // The PHP management windows.
    const auto squareWith = [&](const QString &name, const std::function<void(QPainter &)> &cut) {
        save(folder, name, [cut](QPainter &p) {
            p.drawRoundedRect(QRectF(4, 4, 56, 56), 12, 12);
            p.setCompositionMode(QPainter::CompositionMode_Clear);
            cut(p);
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        });
    };
    squareWith(QStringLiteral("checkmark.square.fill"), tick);
    squareWith(QStringLiteral("arrow.up.square.fill"), [](QPainter &q) {
        q.setPen(stroke(7));
        q.setBrush(Qt::NoBrush);
        q.drawLine(QPointF(32, 48), QPointF(32, 18));
        q.drawPolyline(QPolygonF({QPointF(20, 29), QPointF(32, 17), QPointF(44, 29)}));
    });
    save(folder, QStringLiteral("square.dashed"), [](QPainter &p) {
        QPen pen = stroke(5);
        // Dashes are measured in pen widths, so each dash and each gap is 10 pixels. The round
        // ends add 2.5 at both sides of a dash, which makes them look like 15 and 5.
        pen.setDashPattern({2.0, 2.0});
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(6, 6, 52, 52), 12, 12);
    });
    save(folder, QStringLiteral("arrow.clockwise"), [](QPainter &p) {
        p.setPen(stroke(6));
        p.setBrush(Qt::NoBrush);
        // Runs anticlockwise from the top for 300 degrees and stops at 30 degrees, leaving the gap
        // at the upper right. The arrow head sits at the starting end and points clockwise into
        // that gap.
        p.drawArc(QRectF(10, 10, 44, 44), 90 * 16, 300 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawPolygon(QPolygonF({QPointF(30, 0), QPointF(44, 10), QPointF(30, 20)}));
    });
    save(folder, QStringLiteral("arrowshape.up.circle.fill"), [&](QPainter &p) {
        circleWith(p, [](QPainter &q) {
            q.drawPolygon(QPolygonF({QPointF(32, 14), QPointF(48, 32), QPointF(39, 32), QPointF(39, 48),
                                     QPointF(25, 48), QPointF(25, 32), QPointF(16, 32)}));
        });
    });
    // A puzzle piece: a square with a knob on top and one on the right.
    const auto puzzlePiece = [] {
        QPainterPath piece;
        piece.addRoundedRect(QRectF(6, 18, 40, 40), 5, 5);
        piece.addEllipse(QRectF(17, 6, 18, 18));
        piece.addEllipse(QRectF(38, 29, 18, 18));
        // Merges the square and knobs into one outline. Otherwise the overlaps would be holes in
        // the filled piece and show as inner lines in the outlined one.
        return piece.simplified();
    };
    save(folder, QStringLiteral("puzzlepiece.extension.fill"), [&](QPainter &p) { p.drawPath(puzzlePiece()); });
    save(folder, QStringLiteral("puzzlepiece.extension"), [&](QPainter &p) {
        p.setPen(stroke(5));
        p.setBrush(Qt::NoBrush);
        p.drawPath(puzzlePiece());
    });
    // The search field of the extension manager.
    save(folder, QStringLiteral("magnifyingglass"), [](QPainter &p) {
        p.setPen(stroke(7));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(27, 27), 17, 17);
        p.setPen(stroke(9));
        // The rim crosses the diagonal at about (39, 39), so the handle starts right on it.
        p.drawLine(QPointF(40, 40), QPointF(56, 56));
    });
    save(folder, QStringLiteral("stethoscope.circle.fill"), [&](QPainter &p) {
        circleWith(p, [](QPainter &q) {
            q.setPen(stroke(5));
            q.setBrush(Qt::NoBrush);
            // Starting at 180 degrees and running anticlockwise gives the lower half, from (18,
            // 26) to (38, 26), where the two tubes go up.
            q.drawArc(QRectF(18, 14, 20, 24), 180 * 16, 180 * 16);
            q.drawLine(QPointF(18, 26), QPointF(18, 16));
            q.drawLine(QPointF(38, 26), QPointF(38, 16));
            // Starts at (28, 37), on the bottom of the first arc, and ends at (46, 37), under the
            // round chest piece.
            q.drawArc(QRectF(28, 26, 18, 22), 180 * 16, 180 * 16);
            q.setPen(Qt::NoPen);
            q.setBrush(Qt::black);
            q.drawEllipse(QRectF(41, 30, 10, 10));
        });
    });
    save(folder, QStringLiteral("bandage.fill"), [](QPainter &p) {
        // Turns about the centre of the image, not its corner: the centre is moved to the origin,
        // rotated and moved back. The negative angle lifts the right end.
        QTransform turn;
        turn.translate(32, 32);
        turn.rotate(-45);
        turn.translate(-32, -32);
        p.setTransform(turn);
        p.drawRoundedRect(QRectF(2, 20, 60, 24), 12, 12);
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        // The transform still applies, so the holes are given for a level bandage and tilt with
        // it.
        for (const QPointF dot : {QPointF(27, 28), QPointF(37, 28), QPointF(27, 36), QPointF(37, 36)})
            p.drawEllipse(dot, 2.5, 2.5);
    });
    return 0;
}
