// Build step: writes the application icon as PNG files, one a size, for the
// freedesktop icon theme. Usage: makeicons FOLDER

#include "frame/windowkit.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>

#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: makeicons FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QIcon icon = quillfen::applicationIcon();
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString dir = QStringLiteral("%1/%2x%2").arg(folder).arg(size);
        QDir().mkpath(dir);
        if (!icon.pixmap(size, size).save(dir + QStringLiteral("/org.quillfen.Quillfen.png"))) {
            std::fprintf(stderr, "makeicons: cannot write %s\n", qPrintable(dir));
            return 1;
        }
    }
    return 0;
}
