#pragma once
// INI text files as the program's parameter, palette and preference files use them.
//  - the whole file is read at construction (through FileAccess: a regular file of at most
//    16 MiB); a missing file is an empty one, one that cannot be read is empty and is never
//    written over (ReadError() says why);
//  - sections and keys are indexed once when the file is read, so that each look-up takes
//    the same short time whatever the size of the file;
//  - sections and keys match without regard to letter case (Unicode case folding);
//  - values are trimmed; writing a key replaces it in place or appends it to its section,
//    a new section goes at the end; EraseSection removes a section with its keys;
//  - UpdateFile() rewrites the file atomically and keeps every line it did not change
//    (comments, unknown sections and keys);
//  - encoding: written in Windows-1252 when every character fits, otherwise UTF-8; read as
//    UTF-8 when the bytes are valid UTF-8 holding a non-ASCII character, else Windows-1252;
//  - lines are written with CR LF; CR LF, LF and CR alone are accepted.
// Readers follow the file conventions: booleans "1"/"0"; integers in decimal or hexadecimal
// ("$", "0x", "0X"); a missing or malformed value reads as the default.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <list>
#include <unordered_map>

class TIniFile {
public:
    explicit TIniFile(const QString& fileName);
    // A file's content held in memory (the text an image carries), read as a file's bytes
    // are; it has no name, so UpdateFile cannot write it: Bytes() gives what it would write.
    static TIniFile FromBytes(const QByteArray& bytes);

    const QString& FileName() const { return FFileName; }

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;

    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    std::int32_t ReadInteger(const QString& section, const QString& key, std::int32_t def) const;
    bool ReadBool(const QString& section, const QString& key, bool def) const;

    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, std::int32_t value);
    void WriteBool(const QString& section, const QString& key, bool value);

    void EraseSection(const QString& section);
    void DeleteKey(const QString& section, const QString& key);

    QStringList ReadSections() const;
    QStringList ReadSection(const QString& section) const; // key names in file order

    // Writes the file (atomically). Returns false when it cannot be written, or when the file
    // existed but could not be read (writing would lose its contents); the file on disk is then
    // unchanged.
    bool UpdateFile();
    // The bytes UpdateFile writes.
    QByteArray Bytes() const;
    // Whether the last read found the file.
    bool Existed() const { return FExisted; }
    // Why the file that is there could not be read ("c'est un dossier", "il dépasse la limite
    // de 16 Mo", ...); empty when it was read or does not exist.
    const QString& ReadError() const { return FReadError; }

private:
    // One line of the file, or a run of lines that are neither section headers nor entries
    // (blank lines, comments, text without "="), kept as they were read.
    struct Line {
        QString Text; // the raw text (a run: its lines joined with CR LF)
        int Kind = 0; // 0 other, 1 section header, 2 key=value
        // The trimmed name (section or key) and, for entries, the trimmed value, in Text.
        int NameFrom = 0, NameLength = 0, ValueFrom = 0, ValueLength = 0;
        QStringView Name() const { return QStringView(Text).mid(NameFrom, NameLength); }
        QStringView Value() const { return QStringView(Text).mid(ValueFrom, ValueLength); }
    };
    using LineList = std::list<Line>;
    using LineRef = LineList::iterator;
    // Names compared by their Unicode case folding, without folded copies being made.
    struct FoldedHash {
        using is_transparent = void;
        std::size_t operator()(QStringView name) const noexcept;
    };
    struct FoldedEqual {
        using is_transparent = void;
        bool operator()(QStringView a, QStringView b) const noexcept;
    };
    // Maps keyed by a name as it stands in the text of its line. (Not QHash: its insertion is
    // noexcept in Qt 6.4 and ends the program when memory runs out; these throw, and the
    // reader catches it.)
    template <class T> using NameMap = std::unordered_map<QStringView, T, FoldedHash, FoldedEqual>;
    // The first section of a name: the only one reads and writes see.
    struct Section {
        LineRef Header;
        LineRef LastEntry;   // its last entry line, or Header when it has none
        NameMap<Line*> Keys; // the first entry of each key in the section
    };

    void Parse(const QByteArray& bytes);
    void Append(Line line, Section*& current);
    const Section* FindSection(const QString& section) const;
    Section* FindSection(const QString& section);
    // The line of a key in the first section of that name, or nullptr.
    const Line* FindKey(const QString& section, const QString& key) const;
    // The line after the extent of the section starting at header (the next header or end).
    LineRef SectionEnd(LineRef header);

    QString FFileName;
    LineList FLines;
    NameMap<Section> FSections; // keyed by the name in the section's header line
    bool FExisted = false;
    bool FUnreadable = false; // the file is there but could not be read: never overwrite it
    QString FReadError;
};
