/*
 * Reads and writes an INI file while keeping its lines as they were. parse splits the bytes into
 * sections, and each section holds its raw lines with the key and value picked out. toBytes writes
 * those raw texts back with the file's own line ending and byte-order mark. Section 0 holds the
 * lines before any header and has no name. Lookups by section and key ignore case and take the
 * first match. Writes replace a matching line's text or insert a new line, so untouched lines,
 * comments and spacing come back unchanged after a load and save.
 */
#include "platform/ini/IniFile.h"

#include "platform/core/Errors.h"
#include "platform/core/SaveFile.h"

#include <QFile>
#include <QLocale>
#include <QStringDecoder>

namespace ini {

namespace {

// Bytes that are not valid UTF-8 are read as Latin-1 instead, which maps every byte to one
// character, so decoding always yields text.
QString decode(const QByteArray &bytes)
{
    // Old files were written in the Windows code page; ours are UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    return text;
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// After trimming, one matching pair of surrounding quotes is stripped: "\"a b\"" gives "a b",
// while "\"a'" stays as it is. A lone quote character (size 1) is left as well.
QString unquoted(QString v)
{
    v = v.trimmed();
    if (v.size() >= 2) {
        const QChar first = v.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && v.back() == first)
            v = v.mid(1, v.size() - 2);
    }
    return v;
}

} // namespace

// Returns false only when the file cannot be opened. The sections are cleared first, so a failed
// load leaves no sections at all.
bool IniFile::load(const QString &fileName)
{
    m_sections.clear();
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    parse(f.readAll());
    return true;
}

void IniFile::parse(const QByteArray &input)
{
    m_sections.clear();
    QByteArray bytes = input;
    // The mark is remembered so that toBytes can write it back.
    m_utf8Bom = bytes.startsWith("\xEF\xBB\xBF");
    if (m_utf8Bom)
        bytes.remove(0, 3);
    // CRLF is kept when the file has any CRLF, or no line feed at all (an empty or one-line file);
    // otherwise LF. For example, "a\nb" gives LF, and "a\r\nb\nc" gives CRLF.
    m_eol = bytes.contains("\r\n") || !bytes.contains('\n') ? QStringLiteral("\r\n") : QStringLiteral("\n");

    QString text = decode(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    // A file ending in a line break would split into one extra empty line. Dropping it keeps each
    // save from adding a blank line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();

    // This nameless first section takes the lines before any header.
    m_sections.append(Section());
    for (const QString &raw : lines) {
        const QString t = raw.trimmed();
        if (t.startsWith(QLatin1Char('['))) {
            const int close = t.indexOf(QLatin1Char(']'));
            Section s;
            // A header with no closing bracket takes the rest of the line as its name.
            s.name = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
            s.header = raw;
            m_sections.append(s);
            continue;
        }
        Line line;
        line.text = raw;
        const int eq = raw.indexOf(QLatin1Char('='));
        // The check eq > 0 means a line starting with '=' gets no key. A comment line starting
        // with ';' is kept as text only, even when it holds '='.
        if (eq > 0 && !t.startsWith(QLatin1Char(';'))) {
            line.key = raw.left(eq).trimmed();
            line.value = raw.mid(eq + 1);
        }
        m_sections.last().lines.append(line);
    }
}

QByteArray IniFile::toBytes() const
{
    QString out;
    for (int i = 0; i < m_sections.size(); ++i) {
        const Section &s = m_sections[i];
        // A nameless first section is written without a header. A section added by writeString has
        // no header text, so its header is built from its name.
        if (i > 0 || !s.name.isEmpty())
            out += (s.header.isEmpty() ? QLatin1Char('[') + s.name + QLatin1Char(']') : s.header) + m_eol;
        for (const Line &l : s.lines)
            out += l.text + m_eol;
    }
    QByteArray bytes = out.toUtf8();
    if (m_utf8Bom)
        bytes.prepend("\xEF\xBB\xBF");
    return bytes;
}

void IniFile::save(const QString &fileName) const
{
    korvel::saveWholeFile(fileName, toBytes());
}

const IniFile::Section *IniFile::findSection(const QString &name) const
{
    // The loop starts at 1 so the nameless leading section is never found, not even by an empty
    // name.
    for (int i = 1; i < m_sections.size(); ++i)
        if (sameName(m_sections[i].name, name))
            return &m_sections[i];
    return nullptr;
}

IniFile::Section *IniFile::findSection(const QString &name)
{
    // The non-const form shares the const lookup and only drops the const from its result.
    return const_cast<Section *>(std::as_const(*this).findSection(name));
}

const IniFile::Line *IniFile::findLine(const QString &section, const QString &key) const
{
    const Section *s = findSection(section);
    if (!s)
        return nullptr;
    for (const Line &l : s->lines)
        if (!l.key.isEmpty() && sameName(l.key, key))
            return &l;
    return nullptr;
}

bool IniFile::hasSection(const QString &section) const
{
    return findSection(section) != nullptr;
}

bool IniFile::contains(const QString &section, const QString &key) const
{
    return findLine(section, key) != nullptr;
}

QStringList IniFile::sections() const
{
    QStringList out;
    for (int i = 1; i < m_sections.size(); ++i)
        out << m_sections[i].name;
    return out;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList out;
    if (const Section *s = findSection(section))
        for (const Line &l : s->lines)
            if (!l.key.isEmpty())
                out << l.key;
    return out;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    const Line *l = findLine(section, key);
    return l ? unquoted(l->value) : def;
}

int IniFile::readInteger(const QString &section, const QString &key, int def) const
{
    const Line *l = findLine(section, key);
    if (!l)
        return def;
    bool ok = false;
    const int v = unquoted(l->value).toInt(&ok);
    return ok ? v : def;
}

bool IniFile::readBool(const QString &section, const QString &key, bool def) const
{
    // Any integer other than 0 reads as true. A value that is not an integer gives def.
    return readInteger(section, key, def ? 1 : 0) != 0;
}

double IniFile::readFloat(const QString &section, const QString &key, double def) const
{
    const Line *l = findLine(section, key);
    if (!l)
        return def;
    const QString s = unquoted(l->value);
    bool ok = false;
    // The current locale is tried first, then the C locale, so "1,5" under a comma locale and
    // "1.5" under any locale both read.
    double v = QLocale().toDouble(s, &ok);
    if (!ok)
        v = QLocale::c().toDouble(s, &ok);
    return ok ? v : def;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    // A file never loaded has no sections. Adding the leading one keeps index 0 for the nameless
    // section that findSection skips.
    if (m_sections.isEmpty())
        m_sections.append(Section());
    Section *s = findSection(section);
    if (!s) {
        Section n;
        n.name = section;
        m_sections.append(n);
        s = &m_sections.last();
    }
    for (Line &l : s->lines) {
        if (!l.key.isEmpty() && sameName(l.key, key)) {
            l.value = value;
            // The line is rebuilt as key=value, so spacing around '=' in the old text is lost, and
            // the key keeps the spelling it had in the file.
            l.text = l.key + QLatin1Char('=') + value;
            return;
        }
    }
    Line l;
    l.key = key;
    l.value = value;
    l.text = key + QLatin1Char('=') + value;
    // New keys go after the last key of the section, before any trailing
    // blank lines that separate it from the next section.
    int at = int(s->lines.size());
    // For example, with the lines "a=1", "" and "", at ends at 1, so the new key goes right after
    // "a=1".
    while (at > 0 && s->lines[at - 1].key.isEmpty() && s->lines[at - 1].text.trimmed().isEmpty())
        --at;
    s->lines.insert(at, l);
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::writeFloat(const QString &section, const QString &key, double value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // The value is written in the current locale with 15 significant digits and no group
    // separator. readFloat tries that locale first, so it reads the value back.
    writeString(section, key, locale.toString(value, 'g', 15));
}

void IniFile::removeKey(const QString &section, const QString &key)
{
    Section *s = findSection(section);
    if (!s)
        return;
    for (int i = 0; i < s->lines.size(); ++i)
        if (!s->lines[i].key.isEmpty() && sameName(s->lines[i].key, key)) {
            // Only the first matching line is removed, just as lookups only ever see the first.
            s->lines.remove(i);
            return;
        }
}

} // namespace ini
