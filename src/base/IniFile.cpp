#include "base/IniFile.h"

#include "base/NumberText.h"

#include <QFile>
#include <QSaveFile>
#include <array>

namespace {

enum LineKind { lkOther = 0, lkSection = 1, lkEntry = 2 };

// Windows-1252 bytes 0x80..0x9F. The five bytes the code page leaves undefined map to the C1
// control of the same number, as Windows itself does, so that such bytes survive a rewrite.
constexpr std::array<char16_t, 32> Cp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString DecodeCp1252(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x80 && b <= 0x9F)
            text += QChar(Cp1252High[b - 0x80]);
        else
            text += QChar(char16_t(b)); // ASCII and 0xA0..0xFF are Latin-1
    }
    return text;
}

// The Windows-1252 byte of a character, or -1 when the code page has none.
int Cp1252Byte(QChar ch)
{
    const char16_t u = ch.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    for (std::size_t i = 0; i < Cp1252High.size(); ++i)
        if (Cp1252High[i] == u)
            return int(0x80 + i);
    return -1;
}

// Encodes in Windows-1252; false (and nothing useful in out) when a character does not fit.
bool EncodeCp1252(const QString& text, QByteArray& out)
{
    out.clear();
    out.reserve(text.size());
    for (QChar ch : text) {
        const int b = Cp1252Byte(ch);
        if (b < 0)
            return false;
        out += char(b);
    }
    return true;
}

// Strict UTF-8 check (no overlong forms, no surrogates, nothing above U+10FFFF).
bool IsValidUtf8(const QByteArray& bytes, bool& hasNonAscii)
{
    hasNonAscii = false;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        hasNonAscii = true;
        int follow;
        unsigned lo = 0x80, hi = 0xBF; // allowed range of the first continuation byte
        if (b >= 0xC2 && b <= 0xDF) {
            follow = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            follow = 2;
            if (b == 0xE0)
                lo = 0xA0;
            else if (b == 0xED)
                hi = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            follow = 3;
            if (b == 0xF0)
                lo = 0x90;
            else if (b == 0xF4)
                hi = 0x8F;
        } else {
            return false;
        }
        if (i + follow >= n)
            return false;
        if (p[i + 1] < lo || p[i + 1] > hi)
            return false;
        for (int k = 2; k <= follow; ++k)
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
        i += follow + 1;
    }
    return true;
}

QString DecodeFileText(const QByteArray& bytes)
{
    bool nonAscii = false;
    QString text = IsValidUtf8(bytes, nonAscii) && nonAscii ? QString::fromUtf8(bytes) : DecodeCp1252(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

bool SameName(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

} // namespace

TIniFile::TIniFile(const QString& fileName) : FFileName(fileName)
{
    QFile file(fileName);
    if (!file.exists())
        return;
    FExisted = true;
    if (!file.open(QIODevice::ReadOnly)) {
        FUnreadable = true;
        return;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        FUnreadable = true;
        return;
    }
    QStringList rawLines = DecodeFileText(bytes).split(QLatin1Char('\n'));
    if (!rawLines.isEmpty() && rawLines.back().isEmpty())
        rawLines.removeLast(); // the break that ends the last line
    FLines.reserve(rawLines.size());
    for (QString& raw : rawLines) {
        if (raw.endsWith(QLatin1Char('\r')))
            raw.chop(1);
        Line line;
        line.Text = raw;
        const QString t = raw.trimmed();
        if (t.startsWith(QLatin1Char('['))) {
            const qsizetype close = t.indexOf(QLatin1Char(']'));
            if (close > 0) {
                line.Kind = lkSection;
                line.Name = t.mid(1, close - 1).trimmed();
            }
        } else if (!t.startsWith(QLatin1Char(';'))) {
            const qsizetype eq = t.indexOf(QLatin1Char('='));
            if (eq > 0) {
                line.Kind = lkEntry;
                line.Name = t.left(eq).trimmed();
                line.Value = t.mid(eq + 1).trimmed();
            }
        }
        FLines.push_back(std::move(line));
    }
}

int TIniFile::FindSection(const QString& section) const
{
    const QString name = section.trimmed();
    for (std::size_t i = 0; i < FLines.size(); ++i)
        if (FLines[i].Kind == lkSection && SameName(FLines[i].Name, name))
            return int(i);
    return -1;
}

int TIniFile::SectionEnd(int sectionLine) const
{
    std::size_t i = std::size_t(sectionLine) + 1;
    while (i < FLines.size() && FLines[i].Kind != lkSection)
        ++i;
    return int(i);
}

int TIniFile::FindKey(int sectionLine, const QString& key) const
{
    if (sectionLine < 0)
        return -1;
    const QString name = key.trimmed();
    const int end = SectionEnd(sectionLine);
    for (int i = sectionLine + 1; i < end; ++i)
        if (FLines[i].Kind == lkEntry && SameName(FLines[i].Name, name))
            return i;
    return -1;
}

bool TIniFile::SectionExists(const QString& section) const
{
    return FindSection(section) >= 0;
}

bool TIniFile::ValueExists(const QString& section, const QString& key) const
{
    return FindKey(FindSection(section), key) >= 0;
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& def) const
{
    const int k = FindKey(FindSection(section), key);
    return k >= 0 ? FLines[k].Value : def;
}

std::int32_t TIniFile::ReadInteger(const QString& section, const QString& key, std::int32_t def) const
{
    const int k = FindKey(FindSection(section), key);
    if (k < 0)
        return def;
    return NumberText::ParseFileInteger(FLines[k].Value).value_or(def);
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool def) const
{
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    const QString sectionName = section.trimmed();
    const QString keyName = key.trimmed();
    // A line break inside a value would split the entry and change the file's structure.
    QString text = value;
    text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString stored = text.trimmed();

    const int s = FindSection(sectionName);
    if (s < 0) {
        if (!FLines.empty() && !FLines.back().Text.trimmed().isEmpty())
            FLines.push_back(Line{});
        FLines.push_back(Line{QLatin1Char('[') + sectionName + QLatin1Char(']'), lkSection, sectionName, {}});
        FLines.push_back(Line{keyName + QLatin1Char('=') + text, lkEntry, keyName, stored});
        return;
    }
    const int k = FindKey(s, keyName);
    if (k >= 0) {
        Line& line = FLines[k];
        if (line.Value == stored)
            return; // same value: keep the line exactly as it stands
        line.Text = line.Name + QLatin1Char('=') + text;
        line.Value = stored;
        return;
    }
    int insertAt = s + 1;
    const int end = SectionEnd(s);
    for (int i = s + 1; i < end; ++i)
        if (FLines[i].Kind == lkEntry)
            insertAt = i + 1;
    FLines.insert(FLines.begin() + insertAt,
                  Line{keyName + QLatin1Char('=') + text, lkEntry, keyName, stored});
}

void TIniFile::WriteInteger(const QString& section, const QString& key, std::int32_t value)
{
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::EraseSection(const QString& section)
{
    for (int s = FindSection(section); s >= 0; s = FindSection(section))
        FLines.erase(FLines.begin() + s, FLines.begin() + SectionEnd(s));
}

void TIniFile::DeleteKey(const QString& section, const QString& key)
{
    const int s = FindSection(section);
    for (int k = FindKey(s, key); k >= 0; k = FindKey(s, key))
        FLines.erase(FLines.begin() + k);
}

QStringList TIniFile::ReadSections() const
{
    QStringList names;
    for (const Line& line : FLines)
        if (line.Kind == lkSection && !names.contains(line.Name, Qt::CaseInsensitive))
            names.push_back(line.Name);
    return names;
}

QStringList TIniFile::ReadSection(const QString& section) const
{
    QStringList keys;
    const int s = FindSection(section);
    if (s < 0)
        return keys;
    const int end = SectionEnd(s);
    for (int i = s + 1; i < end; ++i)
        if (FLines[i].Kind == lkEntry && !keys.contains(FLines[i].Name, Qt::CaseInsensitive))
            keys.push_back(FLines[i].Name);
    return keys;
}

bool TIniFile::UpdateFile()
{
    if (FUnreadable)
        return false;
    QString text;
    for (const Line& line : FLines) {
        text += line.Text;
        text += QLatin1String("\r\n");
    }
    QByteArray bytes;
    if (!EncodeCp1252(text, bytes))
        bytes = text.toUtf8();

    QSaveFile file(FFileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
