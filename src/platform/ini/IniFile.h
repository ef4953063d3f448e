#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace ini {

// A settings file in the old Windows profile style: [sections] of key=value
// lines. Sections and keys are found without regard to letter case; a key
// that is written again keeps its place and its spelling, a new key goes to
// the end of its section and a new section to the end of the file. Lines the
// program does not know (other keys, comments, blank lines) are kept as they
// were, so a file shared with another tool or an older version loses nothing.
class IniFile
{
public:
    IniFile() = default;

    // Reads the file; a missing or unreadable file gives an empty one.
    // Returns whether the file could be read.
    bool load(const QString &fileName);
    void parse(const QByteArray &bytes);

    // Writes the whole file in one step (a crash never leaves half a file).
    // Throws AppError when the file cannot be written.
    void save(const QString &fileName) const;
    QByteArray toBytes() const;

    bool hasSection(const QString &section) const;
    bool contains(const QString &section, const QString &key) const;
    QStringList sections() const;
    QStringList keys(const QString &section) const;

    // The value as the profile functions return it: blanks around it removed,
    // and one pair of matching quotes around the whole value taken off.
    QString readString(const QString &section, const QString &key, const QString &def = QString()) const;
    // A decimal integer (blanks and a sign allowed); anything else gives def.
    int readInteger(const QString &section, const QString &key, int def) const;
    // An integer other than 0 is true.
    bool readBool(const QString &section, const QString &key, bool def) const;
    // A decimal number with '.' or the locale's decimal separator.
    double readFloat(const QString &section, const QString &key, double def) const;

    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);
    void writeFloat(const QString &section, const QString &key, double value);

    void removeKey(const QString &section, const QString &key);

private:
    struct Line
    {
        QString text;      // the line as read (or as built when written)
        QString key;       // empty for comments and blank lines
        QString value;     // raw text after '=' (untrimmed)
    };
    struct Section
    {
        QString name;      // empty for the lines before the first section
        QString header;    // the header line as read
        QVector<Line> lines;
    };

    const Section *findSection(const QString &name) const;
    Section *findSection(const QString &name);
    const Line *findLine(const QString &section, const QString &key) const;

    QVector<Section> m_sections;
    QString m_eol = QStringLiteral("\r\n");
    bool m_utf8Bom = false;
};

} // namespace ini
