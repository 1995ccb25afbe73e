#include "document/ParamText.h"

#include "base/IniFile.h"

#include <QStringDecoder>

// The text is made and read in memory, exactly as a parameter file's bytes.
QString ParamFileText(std::uint16_t maxIter, const TPlaneWindow& window, const TColorBarsData& palette,
                      const TPreciseWindow* precise)
{
    TIniFile ini = TIniFile::FromBytes(QByteArray());
    WriteParamIni(ini, maxIter, window, palette, precise);
    const QByteArray bytes = ini.Bytes();
    // Written in Windows-1252 unless a character needed UTF-8; the texts of the file keys lie
    // in the range Windows-1252 shares with Latin-1.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    return text;
}

std::optional<TParamFileData> ReadParamFileText(const QString& text)
{
    const TIniFile ini = TIniFile::FromBytes(text.toUtf8());
    if (!ini.ReadError().isEmpty() ||
        (!ini.SectionExists(ParamFile::WindowSection) && !ini.SectionExists(ParamFile::CalcSection)))
        return std::nullopt;
    return ReadParamIni(ini);
}
