#pragma once
// INI text files as the program's parameter, palette and preference files use them.
//  - the whole file is read at construction; a missing file is an empty one;
//  - sections and keys match without regard to letter case (Unicode case folding);
//  - values are trimmed; writing a key replaces it in place or appends it to its section,
//    a new section goes at the end; EraseSection removes a section with its keys;
//  - UpdateFile() rewrites the file atomically and keeps every line it did not change
//    (comments, unknown sections and keys);
//  - encoding: written in Windows-1252 when every character fits, otherwise UTF-8; read as
//    UTF-8 when the bytes are valid UTF-8 holding a non-ASCII character, else Windows-1252;
//  - lines are written with CR LF; LF alone is accepted.
// Readers follow the file conventions: booleans "1"/"0"; integers in decimal or hexadecimal
// ("$", "0x", "0X"); a missing or malformed value reads as the default.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class TIniFile {
public:
    explicit TIniFile(const QString& fileName);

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
    // Whether the last read found the file.
    bool Existed() const { return FExisted; }

private:
    struct Line {
        QString Text;       // the raw line as read or composed
        int Kind = 0;       // 0 other, 1 section header, 2 key=value
        QString Name;       // section name or key
        QString Value;      // trimmed value for entries
    };
    int FindSection(const QString& section) const; // index of its header line, -1 if absent
    int FindKey(int sectionLine, const QString& key) const;
    int SectionEnd(int sectionLine) const;

    QString FFileName;
    std::vector<Line> FLines;
    bool FExisted = false;
    bool FUnreadable = false; // the file is there but could not be read: never overwrite it
};
