// Reading large INI files: a 10 MB parameter file and a 10 MB quorbit.ini, each holding the
// program's keys after some 400 000 lines it does not know (the worst place for a reader that
// scans the file for every key), and the same file saved again with the program's keys. The
// figures: time per read or save, and the peak memory of the process (max RSS) after each.
#include "app/PreferencesFile.h"
#include "base/IniFile.h"
#include "document/ParamFile.h"
#include "palette/ColorBars.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

constexpr qsizetype TenMegabytes = 10 * 1000 * 1000;

// About 10 MB of keys the program does not know, then the given text.
QByteArray UnknownKeys(const QByteArray& key, const QByteArray& value)
{
    QByteArray bytes;
    bytes.reserve(TenMegabytes + 64);
    for (int n = 0; bytes.size() < TenMegabytes; ++n)
        bytes += key + QByteArray::number(n) + "=" + value + "\r\n";
    return bytes;
}

// A view with 100 cursors; the unknown keys stand in the section the program reads most,
// before its own keys, so that each look-up of a reader that scans its section meets them all.
QByteArray ParameterFile(const QByteArray& unknown)
{
    QByteArray text =
        "[Calcul]\r\nMaxIter=5000\r\n\r\n[Fen\xEAtre]\r\nBord Gauche= -0.74364388703715112000\r\n"
        "Bord Sup\xE9rieur=  0.13182590420533001000\r\nBord Droit= -0.74364388703714001000\r\n"
        "Bord inf\xE9rieur=  0.13182590420532001000\r\n\r\n[Couleurs]\r\n";
    text += unknown;
    for (int n = 0; n < 100; ++n)
        text += "Couleur " + QByteArray::number(n) + " Couleur=" + QByteArray::number(0x02000000 + n * 4099) +
                "\r\nCouleur " + QByteArray::number(n) + " Position=" + QByteArray::number(n * 50) + "\r\n";
    return text;
}

QByteArray LargePreferencesFile()
{
    return "[Calcul]\r\n" + UnknownKeys("Ancienne clef ", "/home/moi/images/anciennes/vue.qbx") +
           "Calcul Auto=1\r\nMontrer pourcentage=1\r\nBalayage=2\r\nMode de calcul=1\r\n"
           "Choix automatique du mode de calcul=0\r\nRafraichissement=2.31481481481481E-5\r\nBeep=0\r\n"
           "Defaut=/home/moi/vue.qbx\r\n\r\n[Images/Couleurs]\r\nLargeur barres-couleur=12\r\nTaille "
           "Historique=40\r\n"
           "\r\n[Application]\r\nLargeur=640\r\nHauteur=480\r\n\r\n[Recent]\r\nFile1=/home/moi/vue.qbx\r\n";
}

class TLargeFiles {
public:
    TLargeFiles()
    {
        FParam = FDir.filePath(QStringLiteral("grand.qbx"));
        FPrefs = FDir.filePath(QStringLiteral("quorbit.ini"));
        Write(FParam, ParameterFile(UnknownKeys("Couleur inconnue ", "une valeur que personne ne lit")));
        Write(FPrefs, LargePreferencesFile());
    }
    const QString& Param() const { return FParam; }
    const QString& Prefs() const { return FPrefs; }
    QString Copy(const QString& from, const char* name) const
    {
        const QString to = FDir.filePath(QLatin1String(name));
        QFile::remove(to);
        QFile::copy(from, to);
        return to;
    }

private:
    static void Write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            std::abort();
    }
    QTemporaryDir FDir;
    QString FParam, FPrefs;
};

const TLargeFiles& Files()
{
    static const TLargeFiles files;
    return files;
}

void Figures(benchmark::State& state, const QString& path)
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["MB"] = double(QFile(path).size()) / 1e6;
    state.counters["maxRSS_MB"] = double(usage.ru_maxrss) / 1024.0;
}

void BM_ReadParamFile10MB(benchmark::State& state)
{
    for (auto _ : state) {
        const TParamFileData data = ReadParamFile(Files().Param());
        if (data.MaxIter != 5000 || ColorBarCount(data.Palette) != 100)
            state.SkipWithError("the keys were not found");
        benchmark::DoNotOptimize(data);
    }
    Figures(state, Files().Param());
}
BENCHMARK(BM_ReadParamFile10MB)->Unit(benchmark::kMillisecond);

// Saving into the large file (its cursor section, and the unknown keys in it, are replaced).
void BM_SaveParamFile10MB(benchmark::State& state)
{
    const TParamFileData data = ReadParamFile(Files().Param());
    QString copy;
    for (auto _ : state) {
        state.PauseTiming();
        copy = Files().Copy(Files().Param(), "copie.qbx");
        state.ResumeTiming();
        if (!WriteParamFile(copy, data.MaxIter, data.Window, data.Palette))
            state.SkipWithError("not written");
    }
    Figures(state, Files().Param());
}
BENCHMARK(BM_SaveParamFile10MB)->Unit(benchmark::kMillisecond);

void BM_LoadPreferences10MB(benchmark::State& state)
{
    for (auto _ : state) {
        TFramePreferences frame;
        LoadPreferences(Files().Prefs(), frame);
        if (frame.DefaultScanMode != smRecursive)
            state.SkipWithError("the keys were not found");
    }
    Figures(state, Files().Prefs());
}
BENCHMARK(BM_LoadPreferences10MB)->Unit(benchmark::kMillisecond);

// Saving into the large file (its keys are kept).
void BM_SavePreferences10MB(benchmark::State& state)
{
    const QString copy = Files().Copy(Files().Prefs(), "copie.ini");
    for (auto _ : state)
        if (!SavePreferences(copy, TFramePreferences{}))
            state.SkipWithError("not written");
    Figures(state, copy);
}
BENCHMARK(BM_SavePreferences10MB)->Unit(benchmark::kMillisecond);

// A file of the program's own size, for comparison.
void BM_ReadParamFileOfItsOwnSize(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vue.qbx"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        std::abort();
    file.write(ParameterFile({}));
    file.close();
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadParamFile(path));
}
BENCHMARK(BM_ReadParamFileOfItsOwnSize)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
