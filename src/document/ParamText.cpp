#include "document/ParamText.h"

#include "base/IniFile.h"
#include "base/NumberText.h"
#include "document/DeepView.h"

#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>

// The parameter file code reads and writes files: the text goes through one in a private
// temporary folder, removed at once.
QString ParamFileText(std::uint16_t maxIter, const TPlaneWindow& window, const TColorBarsData& palette,
                      const TPreciseWindow* precise)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return QString();
    const QString path = dir.filePath(QStringLiteral("vue.qbx"));
    if (!WriteParamFile(path, maxIter, window, palette, precise))
        return QString();
    // The text keeps every digit of the window: of the 80-bit bounds (the file's 18 digits would
    // make another view of them), of a deep view's precise ones.
    {
        TIniFile ini(path);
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
        if (!ini.UpdateFile())
            return QString();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = file.readAll();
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
    QTemporaryDir dir;
    if (!dir.isValid())
        return std::nullopt;
    const QString path = dir.filePath(QStringLiteral("vue.qbx"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0)
        return std::nullopt;
    file.close();
    const TIniFile ini(path);
    if (!ini.SectionExists(ParamFile::WindowSection) && !ini.SectionExists(ParamFile::CalcSection))
        return std::nullopt;
    return ReadParamFile(path);
}
