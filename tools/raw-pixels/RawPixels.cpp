// Writes the pixels of a picture file as they lie in memory (32-bit RGB, rows top to bottom,
// no header), for a picture the program shows without decoding it at start-up.
// Usage: quorvane_raw_pixels PICTURE OUTPUT
#include <QFile>
#include <QImage>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PICTURE OUTPUT\n", argv[0]);
        return 2;
    }
    const QImage picture =
        QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_RGB32);
    if (picture.isNull()) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    QFile out(QString::fromLocal8Bit(argv[2]));
    const qsizetype size = picture.sizeInBytes();
    if (!out.open(QIODevice::WriteOnly)
        || out.write(reinterpret_cast<const char *>(picture.constBits()), size) != size) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
