#include "base/IniFile.h"

#include "base/FileAccess.h"
#include "base/NumberText.h"

#include <QFile>
#include <QIODevice>
#include <algorithm>
#include <array>
#include <new>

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
    // QString::fromUtf8 takes one byte-order mark away from the front, and only one: a second
    // one is part of the text (and the writer puts a mark before such a text).
    return IsValidUtf8(bytes, nonAscii) && nonAscii ? QString::fromUtf8(bytes) : DecodeCp1252(bytes);
}

// Sections and keys match without regard to letter case: by the Unicode case folding of each
// character (the rule of QString::compare with Qt::CaseInsensitive). The next character of a
// name, folded; i moves past it.
char32_t NextFolded(QStringView s, qsizetype& i)
{
    char32_t c = s[i++].unicode();
    if (c < 0x80)
        return c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c;
    if (QChar::isHighSurrogate(c) && i < s.size() && QChar::isLowSurrogate(s[i].unicode()))
        c = QChar::surrogateToUcs4(char16_t(c), s[i++].unicode());
    return QChar::toCaseFolded(c);
}

bool SameName(QStringView a, QStringView b)
{
    if (a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin()))
        return true;
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size())
        if (NextFolded(a, i) != NextFolded(b, j))
            return false;
    return i == a.size() && j == b.size();
}

// Where a view of a line's text starts in it.
int OffsetIn(QStringView part, QStringView whole)
{
    return part.isEmpty() ? 0 : int(part.data() - whole.data());
}

} // namespace

std::size_t TIniFile::FoldedHash::operator()(QStringView name) const noexcept
{
    std::size_t hash = 14695981039346656037ull; // FNV-1a over the folded characters
    for (qsizetype i = 0; i < name.size();)
        hash = (hash ^ NextFolded(name, i)) * 1099511628211ull;
    return hash;
}

bool TIniFile::FoldedEqual::operator()(QStringView a, QStringView b) const noexcept
{
    return SameName(a, b);
}

TIniFile::TIniFile(const QString& fileName) : FFileName(fileName)
{
    const FileAccess::TFileBytes file = FileAccess::ReadFile(fileName);
    if (file.Status == FileAccess::rsMissing)
        return;
    FExisted = true;
    if (file.Status != FileAccess::rsRead) {
        FUnreadable = true;
        FReadError = file.Reason;
        return;
    }
    try {
        Parse(file.Bytes);
    } catch (const std::bad_alloc&) {
        FSections.clear();
        FLines.clear();
        FUnreadable = true;
        FReadError = FileAccess::NoMemoryReason();
    }
}

TIniFile TIniFile::FromBytes(const QByteArray& bytes)
{
    TIniFile ini{QString()};
    ini.FExisted = true;
    try {
        ini.Parse(bytes);
    } catch (const std::bad_alloc&) {
        ini.FSections.clear();
        ini.FLines.clear();
        ini.FUnreadable = true;
        ini.FReadError = FileAccess::NoMemoryReason();
    }
    return ini;
}

void TIniFile::Parse(const QByteArray& bytes)
{
    const QString text = DecodeFileText(bytes);
    const QStringView all(text);
    Section* current = nullptr; // the section being read, when it is the first of its name
    qsizetype from = 0;
    const qsizetype size = all.size();
    while (from < size) {
        // A line ends at CR LF, LF or CR alone; the break after the last line is optional.
        qsizetype end = from;
        while (end < size && all[end] != u'\n' && all[end] != u'\r')
            ++end;
        const QStringView raw = all.mid(from, end - from);
        from = end;
        if (from < size)
            from += all[end] == u'\r' && end + 1 < size && all[end + 1] == u'\n' ? 2 : 1;

        Line line;
        const QStringView t = raw.trimmed();
        QStringView name, value;
        if (t.startsWith(u'[')) {
            const qsizetype close = t.indexOf(u']');
            if (close > 0) {
                line.Kind = lkSection;
                name = t.mid(1, close - 1).trimmed();
            }
        } else if (!t.startsWith(u';')) {
            const qsizetype eq = t.indexOf(u'=');
            if (eq > 0) {
                line.Kind = lkEntry;
                name = t.left(eq).trimmed();
                value = t.mid(eq + 1).trimmed();
            }
        }
        if (line.Kind == lkOther && !FLines.empty() && FLines.back().Kind == lkOther) {
            // Runs of other lines are kept together: a file of blank lines costs one line.
            Line& run = FLines.back();
            run.Text += QLatin1String("\r\n");
            run.Text += raw;
            continue;
        }
        line.Text = raw.toString();
        line.NameFrom = OffsetIn(name, raw);
        line.NameLength = int(name.size());
        line.ValueFrom = OffsetIn(value, raw);
        line.ValueLength = int(value.size());
        Append(std::move(line), current);
    }
}

// Adds a line read from the file at its end and indexes it.
void TIniFile::Append(Line line, Section*& current)
{
    const LineRef at = FLines.insert(FLines.end(), std::move(line));
    if (at->Kind == lkSection) {
        const auto [it, added] = FSections.try_emplace(at->Name());
        // The keys of a later section of a name already seen are never looked up.
        current = added ? &it->second : nullptr;
        if (current)
            current->Header = current->LastEntry = at;
    } else if (at->Kind == lkEntry && current) {
        current->LastEntry = at;
        current->Keys.try_emplace(at->Name(), &*at);
    }
}

const TIniFile::Section* TIniFile::FindSection(const QString& section) const
{
    const auto it = FSections.find(QStringView(section).trimmed());
    return it == FSections.end() ? nullptr : &it->second;
}

TIniFile::Section* TIniFile::FindSection(const QString& section)
{
    const auto it = FSections.find(QStringView(section).trimmed());
    return it == FSections.end() ? nullptr : &it->second;
}

const TIniFile::Line* TIniFile::FindKey(const QString& section, const QString& key) const
{
    const Section* s = FindSection(section);
    if (!s)
        return nullptr;
    const auto k = s->Keys.find(QStringView(key).trimmed());
    return k == s->Keys.end() ? nullptr : k->second;
}

TIniFile::LineRef TIniFile::SectionEnd(LineRef header)
{
    LineRef i = std::next(header);
    while (i != FLines.end() && i->Kind != lkSection)
        ++i;
    return i;
}

bool TIniFile::SectionExists(const QString& section) const
{
    return FindSection(section) != nullptr;
}

bool TIniFile::ValueExists(const QString& section, const QString& key) const
{
    return FindKey(section, key) != nullptr;
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& def) const
{
    const Line* k = FindKey(section, key);
    return k ? k->Value().toString() : def;
}

std::int32_t TIniFile::ReadInteger(const QString& section, const QString& key, std::int32_t def) const
{
    const Line* k = FindKey(section, key);
    if (!k)
        return def;
    return NumberText::ParseFileInteger(k->Value().toString()).value_or(def);
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool def) const
{
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

namespace {
// The line "key=text" with its name and trimmed value.
struct TComposed {
    QString Text;
    int NameLength, ValueFrom, ValueLength;
};
TComposed ComposeEntry(const QString& keyName, const QString& text)
{
    TComposed c;
    c.Text = keyName + QLatin1Char('=') + text;
    const QStringView value = QStringView(c.Text).mid(keyName.size() + 1).trimmed();
    c.NameLength = int(keyName.size());
    c.ValueFrom = value.isEmpty() ? 0 : int(value.data() - c.Text.constData());
    c.ValueLength = int(value.size());
    return c;
}
} // namespace

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    const QString sectionName = section.trimmed();
    const QString keyName = key.trimmed();
    // A line break inside a value would split the entry and change the file's structure.
    QString text = value;
    text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const TComposed entry = ComposeEntry(keyName, text);
    auto makeEntry = [&] {
        Line line;
        line.Text = entry.Text;
        line.Kind = lkEntry;
        line.NameLength = entry.NameLength;
        line.ValueFrom = entry.ValueFrom;
        line.ValueLength = entry.ValueLength;
        return line;
    };

    Section* s = FindSection(sectionName);
    if (!s) {
        // A new section at the end, after a blank line.
        if (!FLines.empty()) {
            Line& last = FLines.back();
            const QStringView lastLine = QStringView(last.Text).mid(last.Text.lastIndexOf(u'\n') + 1);
            if (!lastLine.trimmed().isEmpty())
                FLines.push_back(Line{});
        }
        Line header;
        header.Text = QLatin1Char('[') + sectionName + QLatin1Char(']');
        header.Kind = lkSection;
        header.NameFrom = 1;
        header.NameLength = int(sectionName.size());
        const LineRef at = FLines.insert(FLines.end(), std::move(header));
        Section& added = FSections[at->Name()];
        added.Header = at;
        added.LastEntry = FLines.insert(FLines.end(), makeEntry());
        added.Keys.try_emplace(added.LastEntry->Name(), &*added.LastEntry);
        return;
    }
    if (const auto k = s->Keys.find(QStringView(keyName)); k != s->Keys.end()) {
        Line& line = *k->second;
        if (line.Value() == QStringView(entry.Text).mid(entry.ValueFrom, entry.ValueLength))
            return; // same value: keep the line exactly as it stands
        // The key keeps the spelling the file gave it. Its map entry views the line's text,
        // which changes: it is taken out while the line is rewritten.
        auto node = s->Keys.extract(k);
        const TComposed updated = ComposeEntry(line.Name().toString(), text);
        line.Text = updated.Text;
        line.NameFrom = 0;
        line.NameLength = updated.NameLength;
        line.ValueFrom = updated.ValueFrom;
        line.ValueLength = updated.ValueLength;
        node.key() = line.Name();
        s->Keys.insert(std::move(node));
        return;
    }
    // A new key goes after the last entry of its section.
    s->LastEntry = FLines.insert(std::next(s->LastEntry), makeEntry());
    s->Keys.try_emplace(s->LastEntry->Name(), &*s->LastEntry);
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
    const QStringView name = QStringView(section).trimmed();
    const auto first = FSections.find(name);
    if (first == FSections.end())
        return; // no section of that name at all
    FSections.erase(first);
    // Every section of that name goes, each with its lines up to the next header.
    for (LineRef i = FLines.begin(); i != FLines.end();) {
        if (i->Kind == lkSection && SameName(i->Name(), name))
            i = FLines.erase(i, SectionEnd(i));
        else
            ++i;
    }
}

void TIniFile::DeleteKey(const QString& section, const QString& key)
{
    Section* s = FindSection(section);
    if (!s)
        return;
    const QStringView name = QStringView(key).trimmed();
    const auto first = s->Keys.find(name);
    if (first == s->Keys.end())
        return;
    s->Keys.erase(first);
    // Every entry of that key in the section goes; the section's last entry is found again.
    const LineRef end = SectionEnd(s->Header);
    s->LastEntry = s->Header;
    for (LineRef i = std::next(s->Header); i != end;) {
        if (i->Kind == lkEntry && SameName(i->Name(), name)) {
            i = FLines.erase(i);
            continue;
        }
        if (i->Kind == lkEntry)
            s->LastEntry = i;
        ++i;
    }
}

QStringList TIniFile::ReadSections() const
{
    QStringList names;
    for (auto i = FLines.begin(); i != FLines.end(); ++i) {
        if (i->Kind != lkSection)
            continue;
        // A name is listed at its first section only.
        const auto s = FSections.find(i->Name());
        if (s != FSections.end() && LineList::const_iterator(s->second.Header) == i)
            names.push_back(i->Name().toString());
    }
    return names;
}

QStringList TIniFile::ReadSection(const QString& section) const
{
    QStringList keys;
    const Section* s = FindSection(section);
    if (!s)
        return keys;
    for (auto i = std::next(LineList::const_iterator(s->Header)); i != FLines.end() && i->Kind != lkSection;
         ++i) {
        if (i->Kind != lkEntry)
            continue;
        // A key is listed at its first entry only.
        const auto k = s->Keys.find(i->Name());
        if (k != s->Keys.end() && k->second == &*i)
            keys.push_back(i->Name().toString());
    }
    return keys;
}

bool TIniFile::UpdateFile()
{
    if (FUnreadable)
        return false;
    const QByteArray bytes = Bytes();
    return FileAccess::WriteWholeFile(
        FFileName, [&](QIODevice& device) { return device.write(bytes) == bytes.size(); }, nullptr);
}

QByteArray TIniFile::Bytes() const
{
    QString text;
    for (const Line& line : FLines) {
        text += line.Text;
        text += QLatin1String("\r\n");
    }
    QByteArray bytes;
    if (!EncodeCp1252(text, bytes)) {
        bytes = text.toUtf8();
        // Reading takes one byte-order mark away from the front: a text that itself begins
        // with U+FEFF (a file that began with two marks) gets one put before it, so that it
        // reads back as it is.
        if (text.startsWith(QChar(0xFEFF)))
            bytes.prepend("\xEF\xBB\xBF");
    }
    return bytes;
}
