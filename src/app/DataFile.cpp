/*
 * Keeps named blocks of bytes in one file held wholly in memory: each record is a fixed header (a
 * mark, a section name, a key name and the block's length) followed by its block, and both header
 * and block are XORed with the file's key. Lookups walk the records from the start, matching
 * section and key without regard to case. A write drops any record of the same names and appends
 * the new one at the end. Changes reach the disk only when flush is called, and only if something
 * changed since the last save.
 */
#include "app/DataFile.h"

#include "platform/core/Errors.h"
#include "platform/core/SaveFile.h"

#include <QBuffer>
#include <QFile>
#include <QIODevice>
#include <QStringDecoder>
#include <QtEndian>

namespace {

// A name field takes NameSize bytes; a field with no NUL in it is read whole.
QString nameAt(const QByteArray &header, int offset)
{
    const QByteArray field = header.mid(offset, TDataFile::NameSize);
    const int nul = field.indexOf('\0');
    return QString::fromLatin1(nul < 0 ? field : field.left(nul));
}

void putName(QByteArray &header, int offset, const QString &name)
{
    // Cut to NameSize - 1 bytes so the terminating NUL always fits inside the field; the rest of
    // the field is already zero from the header's fill.
    const QByteArray bytes = name.toLatin1().left(TDataFile::NameSize - 1);
    memcpy(header.data() + offset, bytes.constData(), size_t(bytes.size()));
    header[offset + bytes.size()] = '\0';
}

} // namespace

TDataFile::TDataFile(const QString &fileName, const QString &key, Start start)
    : m_fileName(fileName), m_key(key.toLatin1())
{
    // An empty start is dirty at once, so flush writes an empty file even if nothing is added.
    if (start == Start::Empty) {
        m_dirty = true;
        return;
    }
    QFile f(fileName);
    // A missing file reads as no records and is not written unless something changes.
    if (!f.exists())
        return;
    if (!f.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Could not read %1: %2").arg(fileName, f.errorString()));
    m_bytes = f.readAll();
}

void TDataFile::Scramble(char *buffer, qsizetype length, const QByteArray &key)
{
    if (key.isEmpty())
        return;
    // XOR is its own inverse, so the same call scrambles and unscrambles. Byte 0 is left as it is
    // and the key starts at byte 1: with a two-byte key, byte 1 takes key[0], byte 2 key[1], byte
    // 3 key[0] again. Header and block are scrambled apart, so each restarts the key.
    for (qsizetype i = 1; i < length; ++i)
        buffer[i] = char(buffer[i] ^ key[(i - 1) % key.size()]);
}

qsizetype TDataFile::find(const QString &section, const QString &key) const
{
    qsizetype pos = 0;
    while (pos + HeaderSize <= m_bytes.size()) {
        QByteArray header = m_bytes.mid(pos, HeaderSize);
        Scramble(header.data(), HeaderSize, m_key);
        if (qFromLittleEndian<quint32>(header.constData()) != RecordMark)
            throw AppError(QStringLiteral("Invalid file format."));
        const qint32 length = qFromLittleEndian<qint32>(header.constData() + 76);
        // The key $test matches any key in the section, so it finds the section's first record.
        if (nameAt(header, 4).compare(section, Qt::CaseInsensitive) == 0
            && (key == QLatin1String("$test") || nameAt(header, 40).compare(key, Qt::CaseInsensitive) == 0))
            return pos;
        // A negative length would move pos backwards and the walk could loop forever, so it is
        // treated as a bad file.
        if (length < 0)
            throw AppError(QStringLiteral("Invalid file format."));
        pos += HeaderSize + length;
    }
    return -1;
}

bool TDataFile::FindRecord(const QString &section, const QString &key)
{
    const qsizetype pos = find(section, key);
    // m_dataPos points past the header, at the block's first byte, or is -1 when nothing matched.
    m_dataPos = pos < 0 ? -1 : pos + HeaderSize;
    return pos >= 0;
}

int TDataFile::ReadData(const QString &section, const QString &key, QByteArray *out)
{
    const qsizetype pos = find(section, key);
    if (pos < 0)
        return -1;
    QByteArray header = m_bytes.mid(pos, HeaderSize);
    Scramble(header.data(), HeaderSize, m_key);
    const qint32 length = qFromLittleEndian<qint32>(header.constData() + 76);
    // A block cut short by the end of the file gives what is there.
    QByteArray data = m_bytes.mid(pos + HeaderSize, length);
    Scramble(data.data(), data.size(), m_key);
    *out = data;
    return int(data.size());
}

int TDataFile::ReadStream(const QString &section, const QString &key, QIODevice *stream)
{
    QByteArray data;
    const int n = ReadData(section, key, &data);
    if (n < 0)
        return -1;
    // The stream's old contents are emptied first so that none of them outlasts a shorter block.
    if (auto *buffer = qobject_cast<QBuffer *>(stream))
        buffer->buffer().clear();
    else if (auto *file = qobject_cast<QFileDevice *>(stream))
        file->resize(0);
    stream->seek(0);
    stream->write(data);
    stream->seek(0);
    return n;
}

QString TDataFile::ReadString(const QString &section, const QString &key, const QString &def)
{
    QByteArray data;
    if (ReadData(section, key, &data) < 0)
        return def;
    // WriteString stores a trailing NUL; a block written without one is read to its end.
    const int nul = data.indexOf('\0');
    if (nul >= 0)
        data.truncate(nul);
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(data);
    // Bytes that are not valid UTF-8 are read as Latin-1.
    return utf8.hasError() ? QString::fromLatin1(data) : text;
}

int TDataFile::ReadInteger(const QString &section, const QString &key, int def)
{
    QByteArray data;
    // A missing record gives -1 and a block under four bytes is too short, so both return def.
    if (ReadData(section, key, &data) < 4)
        return def;
    return qFromLittleEndian<qint32>(data.constData());
}

int TDataFile::WriteData(const QString &section, const QString &key, const QByteArray &data)
{
    // Deleting first keeps each section and key to one record; the new one always goes at the end,
    // so rewriting a record moves it.
    DeleteRecord(section, key);
    QByteArray header(HeaderSize, '\0');
    qToLittleEndian<quint32>(RecordMark, header.data());
    putName(header, 4, section);
    putName(header, 40, key);
    qToLittleEndian<qint32>(qint32(data.size()), header.data() + 76);
    Scramble(header.data(), header.size(), m_key);
    QByteArray block = data;
    Scramble(block.data(), block.size(), m_key);
    m_bytes += header;
    m_bytes += block;
    m_dirty = true;
    return int(data.size());
}

void TDataFile::WriteString(const QString &section, const QString &key, const QString &text)
{
    QByteArray data = text.toUtf8();
    data.append('\0');
    WriteData(section, key, data);
}

void TDataFile::WriteInteger(const QString &section, const QString &key, qint32 value)
{
    QByteArray data(4, '\0');
    qToLittleEndian<qint32>(value, data.data());
    WriteData(section, key, data);
}

void TDataFile::DeleteRecord(const QString &section, const QString &key)
{
    const qsizetype pos = find(section, key);
    if (pos < 0)
        return;
    QByteArray header = m_bytes.mid(pos, HeaderSize);
    Scramble(header.data(), HeaderSize, m_key);
    const qint32 length = qFromLittleEndian<qint32>(header.constData() + 76);
    // Capped at the buffer's end so a block cut short removes only what is there.
    m_bytes.remove(pos, qMin<qsizetype>(HeaderSize + qsizetype(length), m_bytes.size() - pos));
    // Offsets after the removed record have shifted, so the saved data position no longer holds.
    m_dataPos = -1;
    m_dirty = true;
}

void TDataFile::Clear()
{
    m_bytes.clear();
    m_dataPos = -1;
    m_dirty = true;
}

void TDataFile::flush()
{
    if (!m_dirty)
        return;
    korvel::saveWholeFile(m_fileName, m_bytes);
    // Cleared only after the save returns, so a save that throws leaves the changes marked
    // unsaved.
    m_dirty = false;
}
