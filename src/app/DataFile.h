#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

// A keyed-record file: records of an 80-byte header (mark 274, section and
// key names, data length) followed by their data, each part scrambled on its
// own with a repeating key. Lookups ignore letter case; a rewritten key is
// deleted and appended, so it always moves to the end of the file.
//
// The file is held in memory: reads and writes work on that image and
// flush() puts it on disk in one step (a replaced file keeps its bits).
class TDataFile
{
public:
    static constexpr quint32 RecordMark = 274;
    static constexpr int HeaderSize = 80;
    static constexpr int NameSize = 36;

    // FromFile reads the file when it exists (a missing file is an empty
    // one) and throws AppError when an existing file cannot be read; Empty
    // starts from no records, to replace the file whole at flush.
    enum class Start { FromFile, Empty };
    TDataFile(const QString &fileName, const QString &key, Start start = Start::FromFile);

    const QString &fileName() const { return m_fileName; }
    const QByteArray &bytes() const { return m_bytes; }

    // Throws AppError "Invalid file format." on a header without the mark.
    // The key "$test" finds the first record of the section.
    bool FindRecord(const QString &section, const QString &key);
    // The record's unscrambled data, or -1 (and `out` untouched) when absent.
    int ReadData(const QString &section, const QString &key, QByteArray *out);
    // Empties the stream, writes the data and rewinds it.
    int ReadStream(const QString &section, const QString &key, QIODevice *stream);
    QString ReadString(const QString &section, const QString &key, const QString &def);
    int ReadInteger(const QString &section, const QString &key, int def);

    int WriteData(const QString &section, const QString &key, const QByteArray &data);
    void WriteString(const QString &section, const QString &key, const QString &text);
    void WriteInteger(const QString &section, const QString &key, qint32 value);
    void DeleteRecord(const QString &section, const QString &key);
    // Drops every record (the file is rewritten from nothing at flush).
    void Clear();

    // Writes the file when something changed. Throws AppError on failure.
    void flush();

    // Scrambles (and unscrambles) in place: byte 0 stays, byte i is xor-ed
    // with key[(i - 1) % key length].
    static void Scramble(char *buffer, qsizetype length, const QByteArray &key);

private:
    // Header position of the record, -1 when absent.
    qsizetype find(const QString &section, const QString &key) const;

    QString m_fileName;
    QByteArray m_key;
    QByteArray m_bytes;
    qsizetype m_dataPos = -1; // data block of the record last found
    bool m_dirty = false;
};
