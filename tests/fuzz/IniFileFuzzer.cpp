// TIniFile on any bytes: no crash, no undefined behaviour, no hang; what it lists it finds;
// reads after writes see the writes; and for ASCII text a rewrite keeps every line, its line
// ends made CR LF.
#include "FuzzSupport.h"
#include "base/IniFile.h"

#include <QSet>
#include <QStringList>

namespace {

// The file as a rewrite must give it: every line (ended by CR LF, LF or CR) followed by CR LF.
QByteArray Normalised(const QByteArray& text)
{
    // A last line without an end gets one too, while an empty text stays empty: "a" gives "a" and
    // CR LF, and no bytes give no bytes.
    QByteArray out;
    qsizetype from = 0;
    while (from < text.size()) {
        qsizetype end = from;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r')
            ++end;
        out += text.mid(from, end - from) + "\r\n";
        from = end;
        // CR LF is skipped as one line end, any other CR or LF alone, so two CRs in a row give an
        // empty line between them. At the end of the text there is nothing to skip, and text[end]
        // must not be read.
        if (from < text.size())
            from += text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1;
    }
    return out;
}

void CheckListsAreFound(const TIniFile& ini)
{
    QSet<QString> seen;
    for (const QString& section : ini.ReadSections()) {
        fuzz::Check(!seen.contains(section.toCaseFolded()), "a section is listed once");
        seen.insert(section.toCaseFolded());
        fuzz::Check(ini.SectionExists(section), "a listed section exists");
        // Some letters change identity in capitals: the dotless i becomes a plain I, which folds
        // to another letter. Such names are excused from the check.
        fuzz::Check(ini.SectionExists(section.toUpper()) ||
                        section.toUpper().toCaseFolded() != section.toCaseFolded(),
                    "a section is found in capitals");
        // Made anew for each section, as the same key may stand in several.
        QSet<QString> keys;
        for (const QString& key : ini.ReadSection(section)) {
            fuzz::Check(!keys.contains(key.toCaseFolded()), "a key is listed once");
            keys.insert(key.toCaseFolded());
            fuzz::Check(ini.ValueExists(section, key), "a listed key exists");
            // The default is a value no key may have: if a listed key were not found, the line
            // break would come back and fail the checks below.
            const QString value = ini.ReadString(section, key, QStringLiteral("\n"));
            fuzz::Check(value == value.trimmed(), "a value is trimmed");
            fuzz::Check(!value.contains(QLatin1Char('\n')) && !value.contains(QLatin1Char('\r')),
                        "a value holds no line break");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = fuzz::Path("input");
    fuzz::WriteFile(path, data, size);
    TIniFile ini(path);
    fuzz::Check(ini.ReadError().isEmpty(), "a small regular file is read");
    CheckListsAreFound(ini);

    const bool ascii = fuzz::IsAscii(data, size);
    if (ascii) {
        // Nothing changed: the rewrite is the text with CR LF line ends.
        fuzz::Check(ini.UpdateFile(), "the file is rewritten");
        // The expected text comes from the input bytes, since the file on disk has just been
        // overwritten.
        const QByteArray original(reinterpret_cast<const char*>(data), qsizetype(size));
        fuzz::Check(fuzz::ReadAll(path) == Normalised(original), "a rewrite keeps every line");
    }

    // Writes, then reads of what was written.
    const QStringList sections = ini.ReadSections();
    const bool hasSection = !sections.isEmpty();
    // On an empty list value(0) gives an empty string instead of failing, so hasSection, not the
    // name, says whether there is a section to work on.
    const QString first = sections.value(0);
    const QString firstKey = ini.ReadSection(first).value(0);
    // CR and LF each become a blank, hence the two blanks expected below, and the outer blanks are
    // trimmed. The read uses other capitals, so it also checks that names match whatever their
    // case.
    ini.WriteString(QStringLiteral("Fuzz"), QStringLiteral("Zone"),
                    QStringLiteral(" une valeur\r\nde deux lignes "));
    fuzz::Check(ini.ReadString(QStringLiteral("FUZZ"), QStringLiteral("zone"), {}) ==
                    QStringLiteral("une valeur  de deux lignes"),
                "a written value reads back, its line breaks made blanks");
    // The first section may hold no key at all; there is then nothing to update or delete.
    if (hasSection && ini.ValueExists(first, firstKey)) {
        ini.WriteInteger(first, firstKey, -12345);
        fuzz::Check(ini.ReadInteger(first, firstKey, 0) == -12345, "an updated key reads back");
        ini.WriteString(first, QStringLiteral("Nouvelle clef"), QStringLiteral("v"));
        fuzz::Check(ini.ReadSection(first).contains(QStringLiteral("Nouvelle clef")), "a new key is listed");
        ini.DeleteKey(first, firstKey);
        fuzz::Check(!ini.ValueExists(first, firstKey), "a deleted key is gone");
    }
    CheckListsAreFound(ini);
    if (hasSection) {
        ini.EraseSection(first);
        fuzz::Check(!ini.SectionExists(first), "an erased section is gone");
    }
    // If the input's first section was itself called Fuzz, in any capitals, the value written
    // above went into it and was erased with it. The checks on that section and its value must
    // then be let off.
    const bool fuzzErased = hasSection && first.toCaseFolded() == QStringLiteral("fuzz");
    fuzz::Check(ini.SectionExists(QStringLiteral("fuzz")) || fuzzErased, "other sections stay");
    fuzz::Check(ini.UpdateFile(), "the file is rewritten after the changes");
    // A second object reads the file afresh, so what follows tests what reached the disk, not what
    // the first one holds in memory.
    const TIniFile again(path);
    CheckListsAreFound(again);
    if (ascii && !fuzzErased)
        fuzz::Check(again.ReadString(QStringLiteral("Fuzz"), QStringLiteral("Zone"), {}) ==
                        QStringLiteral("une valeur  de deux lignes"),
                    "a written value is in the file");
    return 0;
}
