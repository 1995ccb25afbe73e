// The folders of src/ form layers: a file may include headers of its own folder and of the
// folders below it, never of one above or beside it. The lowest layers hold no widget.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>
#include <map>

namespace {

// What each folder may include besides itself.
const std::map<QString, QStringList>& AllowedBelow()
{
    static const std::map<QString, QStringList> allowed = {
        {QStringLiteral("base"), {}},
        {QStringLiteral("engine"), {QStringLiteral("base")}},
        {QStringLiteral("palette"), {QStringLiteral("base")}},
        {QStringLiteral("ui"), {QStringLiteral("base"), QStringLiteral("engine"), QStringLiteral("palette")}},
        {QStringLiteral("toolbars"),
         {QStringLiteral("base"), QStringLiteral("engine"), QStringLiteral("palette")}},
        {QStringLiteral("paletteeditor"),
         {QStringLiteral("base"), QStringLiteral("engine"), QStringLiteral("palette"), QStringLiteral("ui")}},
        {QStringLiteral("document"),
         {QStringLiteral("base"), QStringLiteral("engine"), QStringLiteral("palette"), QStringLiteral("ui"),
          QStringLiteral("paletteeditor")}},
        {QStringLiteral("app"),
         {QStringLiteral("base"), QStringLiteral("engine"), QStringLiteral("palette"), QStringLiteral("ui"),
          QStringLiteral("paletteeditor"), QStringLiteral("document"), QStringLiteral("toolbars")}},
    };
    return allowed;
}

// The folders whose code must run without a widget (the render command, the workers).
const QStringList WidgetFree = {QStringLiteral("base"), QStringLiteral("engine"), QStringLiteral("palette")};

struct TInclude {
    QString File; // relative to src/
    int Line;
    QString Target;
    bool Quoted;
};

std::vector<TInclude> IncludesOf(const QString& srcDir)
{
    static const QRegularExpression re(QStringLiteral(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])"));
    std::vector<TInclude> result;
    QDirIterator it(srcDir, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        int line = 0;
        while (!f.atEnd()) {
            ++line;
            const QString text = QString::fromUtf8(f.readLine());
            const auto m = re.match(text);
            if (m.hasMatch())
                result.push_back({QDir(srcDir).relativeFilePath(path), line, m.captured(2),
                                  m.captured(1) == QLatin1String("\"")});
        }
    }
    return result;
}

QSet<QString> HeadersIn(const QString& dir)
{
    QSet<QString> names;
    for (const QString& name : QDir(dir).entryList(QDir::Files))
        names.insert(name);
    return names;
}

TEST(Layers, NoFileIncludesAHeaderOfAHigherLayer)
{
    const QString srcDir = QStringLiteral(QUORBIT_SOURCE_DIR "/src");
    const auto includes = IncludesOf(srcDir);
    ASSERT_FALSE(includes.empty());
    for (const TInclude& inc : includes) {
        if (!inc.Quoted)
            continue;
        const QString folder = inc.File.section(QLatin1Char('/'), 0, 0);
        const QString target = inc.Target.section(QLatin1Char('/'), 0, 0);
        if (!inc.Target.contains(QLatin1Char('/')) || target == folder)
            continue;
        const auto allowed = AllowedBelow().find(folder);
        ASSERT_NE(allowed, AllowedBelow().end())
            << "src/" << folder.toStdString() << " has no place in the layers";
        EXPECT_TRUE(allowed->second.contains(target))
            << inc.File.toStdString() << ":" << inc.Line << " includes " << inc.Target.toStdString()
            << " from a higher or neighbouring layer";
    }
}

TEST(Layers, LowestLayersIncludeNoWidgetHeader)
{
    const QSet<QString> widgets = HeadersIn(QStringLiteral(QUORBIT_QT_WIDGETS_DIR)) +
                                  HeadersIn(QStringLiteral(QUORBIT_QT_PRINTSUPPORT_DIR));
    ASSERT_TRUE(widgets.contains(QStringLiteral("QWidget")));
    for (const TInclude& inc : IncludesOf(QStringLiteral(QUORBIT_SOURCE_DIR "/src"))) {
        const QString folder = inc.File.section(QLatin1Char('/'), 0, 0);
        if (inc.Quoted || !WidgetFree.contains(folder))
            continue;
        const QString name = inc.Target.section(QLatin1Char('/'), -1);
        EXPECT_FALSE(widgets.contains(name) || inc.Target.startsWith(QLatin1String("QtWidgets")))
            << inc.File.toStdString() << ":" << inc.Line << " includes the widget header "
            << inc.Target.toStdString();
    }
}

// The unit a file of src/ belongs to: its header's path without ".h" (a header and its .cpp
// are one unit); a .cpp without a header of its own joins the unit of the header it includes
// whose name begins its own (KestrovaOutput.cpp implements part of Kestrova.h).
QString UnitOf(const QString& file, const std::vector<TInclude>& includes, const QSet<QString>& headers)
{
    const QString stem = file.left(file.lastIndexOf(QLatin1Char('.')));
    if (headers.contains(stem + QStringLiteral(".h")))
        return stem;
    QString best;
    for (const TInclude& inc : includes) {
        if (inc.File != file || !inc.Quoted)
            continue;
        const QString target = inc.Target.left(inc.Target.size() - 2);
        if (stem.startsWith(target) && target.size() > best.size())
            best = target;
    }
    return best.isEmpty() ? stem : best;
}

} // namespace

// No two units of src/ reach each other through their includes, directly or through others: a
// dialog that includes the document which includes the dialog is a circle, and so is a bar that
// includes its dock which includes the bar's floating window which includes the bar.
TEST(Layers, NoTwoUnitsIncludeEachOther)
{
    const QString srcDir = QStringLiteral(QUORBIT_SOURCE_DIR "/src");
    const auto includes = IncludesOf(srcDir);
    QSet<QString> headers, files;
    QDirIterator it(srcDir, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = QDir(srcDir).relativeFilePath(it.next());
        files.insert(file);
        if (file.endsWith(QLatin1String(".h")))
            headers.insert(file);
    }
    std::map<QString, QString> unit;
    for (const QString& file : files)
        unit[file] = UnitOf(file, includes, headers);
    std::map<QString, QSet<QString>> uses; // unit -> units whose headers it includes
    for (const TInclude& inc : includes) {
        if (!inc.Quoted || !headers.contains(inc.Target))
            continue;
        const QString from = unit[inc.File], to = unit[inc.Target];
        if (from != to)
            uses[from].insert(to);
    }
    // From each unit, the units it reaches and the first step towards each; a unit that reaches
    // itself is on a circle, shown from it round to it.
    for (const auto& [start, targets] : uses) {
        std::map<QString, QString> cameFrom;
        QStringList queue(targets.values());
        for (const QString& to : targets)
            cameFrom[to] = start;
        while (!queue.isEmpty() && !cameFrom.count(start)) {
            const auto at = uses.find(queue.takeFirst());
            if (at == uses.end())
                continue;
            for (const QString& next : at->second) {
                if (!cameFrom.count(next)) {
                    cameFrom[next] = at->first;
                    queue.append(next);
                }
            }
        }
        if (!cameFrom.count(start))
            continue;
        QStringList circle{start};
        for (QString at = cameFrom[start]; at != start; at = cameFrom[at])
            circle.prepend(at);
        circle.prepend(start);
        ADD_FAILURE() << "include circle: " << circle.join(QStringLiteral(" -> ")).toStdString();
    }
}

// The engine's code runs on the computation's threads: it calls none of the C library's
// functions that hand back a buffer shared by every thread (their re-entrant forms instead).
TEST(Layers, EngineCallsNoFunctionWithASharedResultBuffer)
{
    static const QRegularExpression call(
        QStringLiteral(R"((?<![\w:.>])(?:std::)?(strerror|localtime|gmtime|ctime|asctime|strtok)\s*\()"));
    const QString engineDir = QStringLiteral(QUORBIT_SOURCE_DIR "/src/engine");
    QDirIterator it(engineDir, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files);
    int files = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text)) << path.toStdString();
        ++files;
        int line = 0;
        while (!f.atEnd()) {
            ++line;
            const QString text = QString::fromUtf8(f.readLine());
            const QRegularExpressionMatch m = call.match(text);
            EXPECT_FALSE(m.hasMatch()) << QFileInfo(path).fileName().toStdString() << ":" << line << ": "
                                       << m.captured(1).toStdString();
        }
    }
    EXPECT_GT(files, 0);
}
