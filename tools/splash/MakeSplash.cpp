// Draws the splash picture, 382 x 220 and twice that for high-density screens, and writes both
// as PNG files into the folder given. Run through the make-splash script next to it.
#include "ui/IconFrames.h"
#include "ui/frmSplash.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kWidth = frmSplash::kWidth;
constexpr int kHeight = frmSplash::kHeight;

// Works in logical units of 382 x 220 at either scale, since the image's device pixel ratio
// enlarges the drawing; scale itself is needed just for the globe's pixels.
void paint(QPainter &p, const QFont &font, int scale)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area(0, 0, kWidth, kHeight);
    QLinearGradient sky(area.topLeft(), area.bottomLeft());
    sky.setColorAt(0, QColor(0x1d, 0x4e, 0x89));
    sky.setColorAt(1, QColor(0x0b, 0x23, 0x45));
    p.fillRect(area, sky);
    p.setPen(QPen(QColor(0xff, 0xb3, 0x30), 3));
    // The 3-unit pen is centred on its path, so an inset of 1.5 keeps the whole stroke inside the
    // picture.
    p.drawRect(area.adjusted(1.5, 1.5, -1.5, -1.5));

    const QRect picture(24, (kHeight - 96) / 2, 96, 96);
    // At scale 2 this asks for 192 pixels, and the ratio set next brings them back to 96 logical
    // units without blurring.
    QPixmap globe = IconFrames::picture(0, picture.width() * scale);
    globe.setDevicePixelRatio(scale);
    p.drawPixmap(picture.topLeft(), globe);

    // The name fills what is left of the width, whatever the font.
    const QRectF textArea(136, 40, kWidth - 136 - 20, kHeight - 80);
    QFont title = font;
    title.setBold(true);
    title.setPixelSize(44);
    // Shrinks from 44 in steps of 2 until the name fits 226 units; it stops at 10 even if the name
    // is still too wide.
    while (title.pixelSize() > 10
           && QFontMetrics(title).horizontalAdvance(QStringLiteral("Quorvane")) > textArea.width())
        title.setPixelSize(title.pixelSize() - 2);
    p.setFont(title);
    p.setPen(Qt::white);
    const QRectF titleBox(textArea.left(), textArea.top(), textArea.width(),
                          textArea.height() * 0.6);
    p.drawText(titleBox, Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("Quorvane"));

    QFont line = font;
    // A title of 44 gives 14 here; one of 28 would give 9, so the floor of 10 applies.
    line.setPixelSize(std::max(10, title.pixelSize() / 3));
    p.setFont(line);
    p.setPen(QColor(0xe8, 0xf1, 0xfb));
    // The title box ends at 124, so this one starts at 130 and is 50 high.
    const QRectF lineBox(textArea.left(), titleBox.bottom() + 6, textArea.width(),
                         textArea.bottom() - titleBox.bottom() - 6);
    p.drawText(lineBox, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               QStringLiteral("One site, many search engines"));
}

bool write(const QString &file, int scale)
{
    QImage image(kWidth * scale, kHeight * scale, QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    {
        // The inner block ends the painter before the image is saved.
        QPainter p(&image);
        paint(p, QApplication::font(), scale);
    }
    // PNG is lossless, so quality 0 means the strongest compression, not a poorer picture.
    const bool saved = image.save(file, "png", 0);
    std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(file));
    return saved;
}

} // namespace

int main(int argc, char *argv[])
{
    // Fonts and pixmaps need the application object first.
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT-FOLDER\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // If the first file fails, the second is not attempted and the exit code is 1.
    const bool written = write(out.filePath(QStringLiteral("splash.png")), 1)
        && write(out.filePath(QStringLiteral("splash@2x.png")), 2);
    return written ? 0 : 1;
}
