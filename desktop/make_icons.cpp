// Draws the program's icon files for the desktop into a folder laid out as an icon theme:
//   <folder>/hicolor/<n>x<n>/apps/quorbit.png for every installed size,
//   <folder>/hicolor/scalable/apps/quorbit.svg,
// and the same pictures under mimetypes/ as application-x-quorbit-qbx (parameter files).
#include "ui/AppIcon.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <cstdio>

namespace {
bool WriteText(const QString& path, const QString& text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toUtf8()) >= 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: quorbit_icons FOLDER\n");
        return 2;
    }
    // No display and no application object are needed: the pictures are drawn into images.
    const QString root = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/hicolor");
    bool ok = true;
    for (int size : AppIconSizes()) {
        const QImage image = RenderAppIcon(size);
        for (const QString& kind : {QStringLiteral("apps/quorbit"), QStringLiteral("mimetypes/application-x-quorbit-qbx")}) {
            const QString path = QStringLiteral("%1/%2x%2/%3.png").arg(root).arg(size).arg(kind);
            ok = QDir().mkpath(QFileInfo(path).path()) && image.save(path, "PNG") && ok;
        }
    }
    const QString svg = AppIconSvg();
    for (const QString& kind : {QStringLiteral("apps/quorbit"), QStringLiteral("mimetypes/application-x-quorbit-qbx")}) {
        const QString path = QStringLiteral("%1/scalable/%2.svg").arg(root, kind);
        ok = QDir().mkpath(QFileInfo(path).path()) && WriteText(path, svg) && ok;
    }
    if (!ok) {
        std::fprintf(stderr, "quorbit_icons: cannot write the icons into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
