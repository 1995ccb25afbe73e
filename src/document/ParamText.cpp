#include "document/ParamText.h"

#include "base/IniFile.h"
#include "base/NumberText.h"
#include "document/DeepView.h"

#include <QStringDecoder>

// The text is made and read in memory, exactly as a parameter file's bytes.
QString ParamFileText(std::uint16_t maxIter, const TPlaneWindow& window, const TColorBarsData& palette,
                      const TPreciseWindow* precise, TColouring colouring)
{
    TIniFile ini = TIniFile::FromBytes(QByteArray());
    WriteParamIni(ini, maxIter, window, palette, precise, colouring);
    // The text keeps every digit of the window: of the 80-bit bounds (the file's 18 digits would
    // make another view of them), of a deep view's precise ones.
    if (precise && precise->Nearest() == window && precise->IsDeep()) {
        ini.WriteString(ParamFile::WindowSection, ParamFile::LeftKey,
                        ExactDeepBoundText(precise->Left, *precise));
        ini.WriteString(ParamFile::WindowSection, ParamFile::TopKey,
                        ExactDeepBoundText(precise->Top, *precise));
        ini.WriteString(ParamFile::WindowSection, ParamFile::RightKey,
                        ExactDeepBoundText(precise->Right, *precise));
        ini.WriteString(ParamFile::WindowSection, ParamFile::BottomKey,
                        ExactDeepBoundText(precise->Bottom, *precise));
    } else {
        ini.WriteString(ParamFile::WindowSection, ParamFile::LeftKey,
                        NumberText::FormatExactBound(window.Left));
        ini.WriteString(ParamFile::WindowSection, ParamFile::TopKey,
                        NumberText::FormatExactBound(window.Top));
        ini.WriteString(ParamFile::WindowSection, ParamFile::RightKey,
                        NumberText::FormatExactBound(window.Right));
        ini.WriteString(ParamFile::WindowSection, ParamFile::BottomKey,
                        NumberText::FormatExactBound(window.Bottom));
    }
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
