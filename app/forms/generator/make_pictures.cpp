// Draws every picture the windows use and writes them as PNG files into the folder given on
// the command line:
//
//     QT_QPA_PLATFORM=offscreen make_pictures app/forms
//
// Everything is drawn with QPainter from the shapes below, so a picture is changed here and
// re-made, never edited by hand. Text uses DejaVu Sans (Debian: fonts-dejavu-core).

#include <QColor>
#include <QDir>
#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QRadialGradient>
#include <QString>
#include <QTextStream>

#include <functional>

namespace {

const QColor kPurple(0x6B, 0x2C, 0x91);
const QColor kGreen(0x6A, 0xB0, 0x23);
const QString kFontFamily = QStringLiteral("DejaVu Sans");

QFont MakeFont(int pixelSize, bool bold) {
    QFont font(kFontFamily);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// A blank picture: transparent, or filled with one colour.
QImage NewImage(int width, int height, const QColor& fill = Qt::transparent) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    return image;
}

void Prepare(QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
}

// The outline of `text` in `font`, moved so that its ink is centred on `centre`.
QPainterPath CentredText(const QString& text, const QFont& font, QPointF centre) {
    QPainterPath path;
    path.addText(0, 0, font, text);
    return path.translated(centre - path.boundingRect().center());
}

// ---------------------------------------------------------------------------------------------
// Logo: the word mark "cis" above "Base de données / des médicaments", on white.

QImage DrawLogo() {
    QImage image = NewImage(233, 80, Qt::white);
    QPainter painter(&image);
    Prepare(painter);

    const QFont markFont = MakeFont(50, true);
    const QFont lineFont = MakeFont(12, false);
    const qreal left = 12;

    // The word mark, its ink starting at `left`, its baseline at 44.
    QPainterPath ci;
    ci.addText(0, 0, markFont, QStringLiteral("ci"));
    QPainterPath s;
    s.addText(0, 0, markFont, QStringLiteral("s"));
    const qreal advance = QFontMetricsF(markFont).horizontalAdvance(QStringLiteral("ci"));
    const QPointF shift(left - ci.boundingRect().left(), 44);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kPurple);
    painter.drawPath(ci.translated(shift));
    painter.setBrush(kGreen);
    painter.drawPath(s.translated(shift + QPointF(advance, 0)));

    // The thin green upright stroke, then the two lines of text.
    painter.fillRect(QRectF(left, 53, 2, 24), kGreen);
    painter.setFont(lineFont);
    painter.setPen(kPurple);
    painter.drawText(QPointF(left + 7, 63), QString::fromUtf8("Base de données"));
    painter.drawText(QPointF(left + 7, 76), QString::fromUtf8("des médicaments"));

    painter.end();
    return image.convertToFormat(QImage::Format_RGB32);
}

// ---------------------------------------------------------------------------------------------
// The big answer buttons: a glossy rounded square in one colour, with a white sign on it.

// `drawSign` draws the sign in the colour it is given (white, and black for its shadow).
QImage DrawGlossyButton(QColor base,
                        const std::function<void(QPainter&, const QColor&)>& drawSign) {
    const int size = 128;
    QImage image = NewImage(size, size);
    QPainter painter(&image);
    Prepare(painter);

    const QRectF body(5, 5, 118, 118);
    const qreal radius = 24;
    QPainterPath shape;
    shape.addRoundedRect(body, radius, radius);

    // Soft shadow under the square.
    for (int i = 4; i >= 1; --i) {
        QPainterPath shadow;
        shadow.addRoundedRect(body.adjusted(-i / 2.0, i / 2.0 + 1, i / 2.0, i / 2.0 + 1),
                              radius + i / 2.0, radius + i / 2.0);
        painter.fillPath(shadow, QColor(0, 0, 0, 18));
    }

    // Body: lighter at the top, deeper at the bottom.
    QLinearGradient fill(body.topLeft(), body.bottomLeft());
    fill.setColorAt(0.0, base.lighter(135));
    fill.setColorAt(0.5, base);
    fill.setColorAt(1.0, base.darker(140));
    painter.fillPath(shape, fill);

    // A glow at the bottom, as if light passed through.
    QRadialGradient glow(QPointF(64, 128), 70);
    QColor glowColour = base.lighter(150);
    glowColour.setAlpha(150);
    glow.setColorAt(0.0, glowColour);
    glowColour.setAlpha(0);
    glow.setColorAt(1.0, glowColour);
    painter.fillPath(shape, glow);

    // Gloss: a white sheen over the upper half.
    painter.save();
    painter.setClipPath(shape);
    QPainterPath sheen;
    sheen.addRoundedRect(QRectF(11, 9, 106, 52), radius - 6, radius - 6);
    QLinearGradient sheenFill(QPointF(0, 9), QPointF(0, 61));
    sheenFill.setColorAt(0.0, QColor(255, 255, 255, 170));
    sheenFill.setColorAt(1.0, QColor(255, 255, 255, 25));
    painter.fillPath(sheen, sheenFill);
    painter.restore();

    // Rim.
    painter.setPen(QPen(base.darker(170), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);

    // The sign, with a faint shadow so that it stands off the gloss.
    painter.save();
    painter.translate(0, 2);
    drawSign(painter, QColor(0, 0, 0, 64));
    painter.restore();
    drawSign(painter, Qt::white);

    painter.end();
    return image;
}

QImage DrawYes() {
    const QPainterPath ok = CentredText(QStringLiteral("OK"), MakeFont(60, true), QPointF(64, 64));
    return DrawGlossyButton(
        QColor(0x3C, 0xA8, 0x2E),
        [ok](QPainter& painter, const QColor& colour) { painter.fillPath(ok, colour); });
}

QImage DrawNo() {
    return DrawGlossyButton(QColor(0xD6, 0x2A, 0x22), [](QPainter& painter, const QColor& colour) {
        painter.setPen(QPen(colour, 17, Qt::SolidLine, Qt::RoundCap));
        const QPointF c(64, 64);
        const qreal arm = 27;
        painter.drawLine(c + QPointF(-arm, -arm), c + QPointF(arm, arm));
        painter.drawLine(c + QPointF(-arm, arm), c + QPointF(arm, -arm));
    });
}

// ---------------------------------------------------------------------------------------------
// Small tool pictures, 18 × 18, each with a coloured and a disabled (grey outline) form.

const QColor kDisabledLine(0x8C, 0x8C, 0x8C);
const QColor kDisabledFill(0xEC, 0xEC, 0xEC);

// The outline of a thick stroke along `centreLine`, as a filled shape.
QPainterPath Thick(const QPainterPath& centreLine, qreal width) {
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(centreLine).simplified();
}

QPainterPath TickLine() {
    QPainterPath line;
    line.moveTo(3.5, 9.5);
    line.lineTo(7.0, 13.0);
    line.lineTo(14.5, 4.5);
    return line;
}

QImage DrawTick(bool enabled) {
    QImage image = NewImage(18, 18);
    QPainter painter(&image);
    Prepare(painter);
    const QPainterPath shape = Thick(TickLine(), 3.6);
    if (enabled) {
        QLinearGradient fill(QPointF(0, 4), QPointF(0, 15));
        fill.setColorAt(0.0, QColor(0x7C, 0xCB, 0x35));
        fill.setColorAt(1.0, QColor(0x2E, 0x8B, 0x1E));
        painter.setPen(QPen(QColor(0x1E, 0x60, 0x12), 1.0));
        painter.setBrush(fill);
    } else {
        painter.setPen(QPen(kDisabledLine, 1.0));
        painter.setBrush(kDisabledFill);
    }
    painter.drawPath(shape);
    painter.end();
    return image;
}

QImage DrawDoor(bool enabled) {
    QImage image = NewImage(18, 18);
    QPainter painter(&image);
    Prepare(painter);

    // The frame (a lit opening in the wall), the leaf hinged on the frame's left side and swung
    // out towards the viewer (so its free edge looks taller), and a handle near that edge.
    const QRectF frame(7.5, 2.5, 8, 13);
    QPainterPath leaf;
    leaf.moveTo(7.5, 2.5);
    leaf.lineTo(2.5, 0.5);
    leaf.lineTo(2.5, 17.5);
    leaf.lineTo(7.5, 15.5);
    leaf.closeSubpath();
    const QPointF handle(4.6, 9.5);
    const QPen line(enabled ? QColor(0x4A, 0x2C, 0x12) : kDisabledLine, 1.0, Qt::SolidLine,
                    Qt::SquareCap, Qt::MiterJoin);

    painter.setPen(line);
    if (enabled) {
        QLinearGradient opening(frame.topLeft(), frame.bottomLeft());
        opening.setColorAt(0.0, QColor(0xFF, 0xF6, 0xC0));
        opening.setColorAt(1.0, QColor(0xF2, 0xC9, 0x4C));
        painter.setBrush(opening);
    } else {
        painter.setBrush(Qt::white);
    }
    painter.drawRect(frame);

    if (enabled) {
        QLinearGradient wood(QPointF(2.5, 0), QPointF(7.5, 0));
        wood.setColorAt(0.0, QColor(0xC9, 0x8A, 0x4B));
        wood.setColorAt(1.0, QColor(0x9A, 0x5E, 0x2A));
        painter.setBrush(wood);
    } else {
        painter.setBrush(kDisabledFill);
    }
    painter.drawPath(leaf);

    painter.setPen(Qt::NoPen);
    painter.setBrush(enabled ? QColor(0xFF, 0xE0, 0x4D) : kDisabledLine);
    painter.drawEllipse(handle, 1.0, 1.0);

    painter.end();
    return image;
}

// ---------------------------------------------------------------------------------------------
// Copy, 16 × 16: two sheets, a white one behind and a dark blue outlined one in front.

QImage DrawCopy() {
    QImage image = NewImage(16, 16);
    QPainter painter(&image);
    Prepare(painter);

    const QColor blue(0x1F, 0x3A, 0x8A);
    painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 1.0));
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(1.5, 0.5, 8, 10));

    painter.setPen(QPen(blue, 1.0));
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(5.5, 4.5, 9, 11));

    // A few lines of writing on the front sheet.
    painter.setPen(QPen(QColor(0x7A, 0x90, 0xC8), 1.0));
    for (qreal y : {7.5, 9.5, 11.5, 13.5})
        painter.drawLine(QPointF(7.5, y), QPointF(y == 13.5 ? 10.5 : 12.5, y));

    painter.end();
    return image;
}

// ---------------------------------------------------------------------------------------------
// Application icon: a purple rounded square with a white and green capsule across it.

QImage DrawAppIcon(int size) {
    QImage image = NewImage(size, size);
    QPainter painter(&image);
    Prepare(painter);

    // Draw on a 48-unit grid, scaled to the wanted size. The square's edge lies on whole
    // pixels: no margin at the small sizes, one pixel at the larger.
    const qreal scale = size / 48.0;
    painter.scale(scale, scale);

    const qreal margin = (size >= 32 ? 1.0 : 0.0) / scale;
    const QRectF body(margin, margin, 48 - 2 * margin, 48 - 2 * margin);
    QPainterPath square;
    square.addRoundedRect(body, 9, 9);
    QLinearGradient fill(body.topLeft(), body.bottomLeft());
    fill.setColorAt(0.0, kPurple.lighter(130));
    fill.setColorAt(1.0, kPurple.darker(115));
    painter.fillPath(square, fill);
    if (size >= 32) {
        painter.save();
        painter.setClipPath(square);
        QLinearGradient sheen(QPointF(0, 1), QPointF(0, 24));
        sheen.setColorAt(0.0, QColor(255, 255, 255, 70));
        sheen.setColorAt(1.0, QColor(255, 255, 255, 0));
        painter.fillRect(QRectF(0, 0, 48, 24), sheen);
        painter.restore();
    }

    // The capsule, drawn lying flat around the centre, then turned 45°.
    painter.translate(24, 24);
    painter.rotate(-45);
    const qreal length = 38;
    const qreal thickness = size >= 32 ? 15 : 17;
    const QRectF capsule(-length / 2, -thickness / 2, length, thickness);
    QPainterPath pill;
    pill.addRoundedRect(capsule, thickness / 2, thickness / 2);

    painter.save();
    painter.setClipRect(QRectF(-length, -thickness, length, 2 * thickness));
    painter.fillPath(pill, Qt::white);
    painter.restore();
    painter.save();
    painter.setClipRect(QRectF(0, -thickness, length, 2 * thickness));
    painter.fillPath(pill, kGreen);
    painter.restore();

    if (size >= 32) {
        // Shine along the capsule's upper edge.
        painter.setPen(QPen(QColor(255, 255, 255, 150), 2.0, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(3, -thickness / 2 + 3.2),
                         QPointF(length / 2 - 6, -thickness / 2 + 3.2));
    }
    if (size >= 32) {
        // A dark rim and seam; at the small sizes they would only blur the two colours.
        painter.setPen(QPen(kPurple.darker(160), 48.0 / size * 0.9));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(pill);
        painter.drawLine(QPointF(0, -thickness / 2), QPointF(0, thickness / 2));
    }

    painter.end();
    return image;
}

bool Save(const QImage& image, const QDir& folder, const QString& name, QTextStream& err) {
    const QString path = folder.filePath(name);
    if (!image.save(path, "PNG")) {
        err << "make_pictures: cannot write " << path << "\n";
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);

    const QStringList args = QGuiApplication::arguments();
    if (args.size() != 2) {
        err << "usage: make_pictures <output folder>\n";
        return 2;
    }
    const QDir folder(args.at(1));
    if (!folder.exists()) {
        err << "make_pictures: no such folder: " << args.at(1) << "\n";
        return 2;
    }
    const QFontInfo used(MakeFont(12, false));
    if (used.family() != kFontFamily) {
        err << "make_pictures: font \"" << kFontFamily << "\" not found (got \"" << used.family()
            << "\"); install fonts-dejavu-core\n";
        return 1;
    }

    bool ok = true;
    ok &= Save(DrawLogo(), folder, QStringLiteral("logo.png"), err);
    ok &= Save(DrawYes(), folder, QStringLiteral("img_YES.png"), err);
    ok &= Save(DrawNo(), folder, QStringLiteral("img_NO.png"), err);
    ok &= Save(DrawTick(true), folder, QStringLiteral("tick.png"), err);
    ok &= Save(DrawTick(false), folder, QStringLiteral("tick_disabled.png"), err);
    ok &= Save(DrawDoor(true), folder, QStringLiteral("door.png"), err);
    ok &= Save(DrawDoor(false), folder, QStringLiteral("door_disabled.png"), err);
    ok &= Save(DrawCopy(), folder, QStringLiteral("copy.png"), err);
    for (int size : {16, 24, 32, 48})
        ok &= Save(DrawAppIcon(size), folder, QStringLiteral("cisbrowser_%1.png").arg(size), err);
    return ok ? 0 : 1;
}
