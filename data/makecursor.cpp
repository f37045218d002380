// Build step: draws the hand pointer and writes it as a Windows cursor file
// (HAND-M.CUR), 32 x 32, 32-bit with an AND mask, hotspot on the fingertip.
// Usage: makecursor OUTPUT

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtEndian>

#include <cstdio>

namespace {

constexpr int kSize = 32;
constexpr int kHotX = 11;
constexpr int kHotY = 1;

QImage drawHand()
{
    QImage image(kSize, kSize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    QPainterPath hand;
    hand.setFillRule(Qt::WindingFill);
    hand.addRoundedRect(QRectF(9, 1, 5, 16), 2.5, 2.5); // index finger
    hand.addRoundedRect(QRectF(13, 10, 5, 9), 2.5, 2.5); // middle finger
    hand.addRoundedRect(QRectF(17, 11, 5, 8), 2.5, 2.5); // ring finger
    hand.addRoundedRect(QRectF(21, 12, 5, 8), 2.5, 2.5); // little finger
    hand.addRoundedRect(QRectF(9, 14, 17, 15), 4, 4); // palm
    QPainterPath thumb;
    thumb.addRoundedRect(QRectF(-3, -2.5, 10, 5), 2.5, 2.5);
    hand.addPath(QTransform().translate(7, 18).rotate(35).map(thumb));
    const QPainterPath outline = hand.simplified();
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawPath(outline);
    // Knuckle creases.
    p.drawLine(QPointF(13.5, 15), QPointF(13.5, 18));
    p.drawLine(QPointF(17.5, 15), QPointF(17.5, 19));
    p.drawLine(QPointF(21.5, 16), QPointF(21.5, 19));
    p.end();
    return image;
}

void put16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void put32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

QByteArray cursorFile(const QImage &image)
{
    const int maskStride = 4; // 32 pixels, one bit each, padded to 32 bits
    const quint32 pixelBytes = kSize * kSize * 4;
    const quint32 maskBytes = kSize * maskStride;
    QByteArray out;
    // ICONDIR: reserved, type 2 (cursor), one image.
    put16(out, 0);
    put16(out, 2);
    put16(out, 1);
    // ICONDIRENTRY: size, no palette, hotspot, data size and offset.
    out.append(char(kSize));
    out.append(char(kSize));
    out.append(char(0));
    out.append(char(0));
    put16(out, kHotX);
    put16(out, kHotY);
    put32(out, 40 + pixelBytes + maskBytes);
    put32(out, 22);
    // BITMAPINFOHEADER: the height counts the colour and the mask rows.
    put32(out, 40);
    put32(out, kSize);
    put32(out, kSize * 2);
    put16(out, 1);
    put16(out, 32);
    put32(out, 0);
    put32(out, pixelBytes + maskBytes);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    // Pixels, bottom row first, BGRA.
    for (int y = kSize - 1; y >= 0; --y) {
        for (int x = 0; x < kSize; ++x) {
            const QRgb c = image.pixel(x, y);
            out.append(char(qBlue(c)));
            out.append(char(qGreen(c)));
            out.append(char(qRed(c)));
            out.append(char(qAlpha(c)));
        }
    }
    // AND mask: 1 where the pointer is transparent.
    for (int y = kSize - 1; y >= 0; --y) {
        quint32 bits = 0;
        for (int x = 0; x < kSize; ++x) {
            if (qAlpha(image.pixel(x, y)) == 0)
                bits |= 1u << (31 - x);
        }
        char b[4];
        qToBigEndian(bits, b);
        out.append(b, 4);
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: makecursor OUTPUT\n");
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly) || file.write(cursorFile(drawHand())) < 0) {
        std::fprintf(stderr, "makecursor: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
