// Draws the program's icon files for the desktop into a folder laid out as an icon theme:
//   <folder>/hicolor/<n>x<n>/apps/quorbit.png for every size of the program's icon,
// and the same pictures under mimetypes/ as application-x-quorbit-qbx (parameter files). The
// pictures are those of the window icon, drawn by the same code.
#include "ui/ProgramIcon.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: quorbit_icons FOLDER\n");
        return 2;
    }
    // No display and no application object are needed: the pictures are drawn into images.
    const QString root = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/hicolor");
    bool ok = true;
    for (int size : ProgramIconSizes) {
        const QImage image = ProgramIconImage(size);
        for (const QString& kind :
             {QStringLiteral("apps/quorbit"), QStringLiteral("mimetypes/application-x-quorbit-qbx")}) {
            const QString path = QStringLiteral("%1/%2x%2/%3.png").arg(root).arg(size).arg(kind);
            ok = QDir().mkpath(QFileInfo(path).path()) && image.save(path, "PNG") && ok;
        }
    }
    if (!ok) {
        std::fprintf(stderr, "quorbit_icons: cannot write the icons into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
