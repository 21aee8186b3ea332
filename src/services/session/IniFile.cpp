/*
 * Keeps an INI file as a list of parsed lines, each holding its original text next to its kind,
 * name and value. Lookups scan that list: sectionHeader finds the first matching header,
 * sectionEnd the next header, and entryLine the first matching key between them. setValue rewrites
 * or inserts single lines, so untouched lines keep their exact text. toUtf8 joins the text again
 * with the line ending and byte order mark that load remembered, and save writes through
 * QSaveFile.
 */
#include "services/session/IniFile.h"

#include "core/Error.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <algorithm>

namespace qv {

namespace {

const QByteArray kBom("\xEF\xBB\xBF");

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Rejects names that would read back differently. A "]" would end a header early, a key containing
// "=" would be split there, a key starting with "[" would parse as a header, and surrounding
// blanks would be trimmed away.
bool validName(const QString& name, bool isKey)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || trimmed != name)
        return false;
    if (name.contains(QLatin1Char('\n')) || name.contains(QLatin1Char('\r')) ||
        name.contains(QLatin1Char(']')))
        return false;
    if (isKey && (name.contains(QLatin1Char('=')) || name.startsWith(QLatin1Char('['))))
        return false;
    return true;
}

} // namespace

// "[]" has its "]" at index 1 and stays Other, while "[Grid] x" gives the section "Grid" and
// ignores text after the bracket. A line starting with "[" without a closing "]" stays Other even
// if it contains "=".
IniFile::Line IniFile::parseLine(const QString& text)
{
    Line line;
    line.text = text;
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(QLatin1Char('['))) {
        const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
        if (close > 1) {
            line.kind = Line::Kind::Section;
            line.name = trimmed.mid(1, close - 1).trimmed();
        }
        return line;
    }
    if (trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#')))
        return line;
    const qsizetype eq = trimmed.indexOf(QLatin1Char('='));
    // No "=", or "=" in first place as in "=value", leaves the line as Other.
    if (eq <= 0)
        return line;
    const QString key = trimmed.left(eq).trimmed();
    if (key.isEmpty())
        return line;
    line.kind = Line::Kind::Entry;
    line.name = key;
    // "a = b " gives key "a" and value "b"; everything after the first "=" is the value, including
    // any ";".
    line.value = trimmed.mid(eq + 1).trimmed();
    return line;
}

bool IniFile::load(const QString& path)
{
    // State is reset before opening, so a failed load leaves an empty object that still saves to
    // path.
    m_path = path;
    m_lines.clear();
    m_bom = false;
#ifdef Q_OS_WIN
    m_crlf = true;
#else
    m_crlf = false;
#endif
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.readAll();
    if (bytes.startsWith(kBom)) {
        m_bom = true;
        bytes.remove(0, kBom.size());
    }
    const qsizetype firstBreak = bytes.indexOf('\n');
    // Only the first line break decides: "a=1\r\nb=2\n" keeps CRLF. A file without any break keeps
    // the platform default.
    if (firstBreak >= 0)
        m_crlf = firstBreak > 0 && bytes.at(firstBreak - 1) == '\r';

    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    QStringList rows = text.split(QLatin1Char('\n'));
    // Without this, "a=1\n" would gain an empty second line, and every save would add one more.
    if (!rows.isEmpty() && rows.constLast().isEmpty())
        rows.removeLast(); // the break after the last line
    for (QString& row : rows) {
        if (row.endsWith(QLatin1Char('\r')))
            row.chop(1);
        m_lines.append(parseLine(row));
    }
    return true;
}

int IniFile::sectionHeader(const QString& section) const
{
    for (int i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].kind == Line::Kind::Section && sameName(m_lines[i].name, section))
            return i;
    }
    return -1;
}

int IniFile::sectionEnd(int header) const
{
    int i = header + 1;
    // Returns the index of the next header, or the list size for the last section.
    while (i < m_lines.size() && m_lines[i].kind != Line::Kind::Section)
        ++i;
    return i;
}

// Only the first section of that name is searched, so a later duplicate section is never read.
int IniFile::entryLine(const QString& section, const QString& key) const
{
    const int header = sectionHeader(section);
    if (header < 0)
        return -1;
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        if (m_lines[i].kind == Line::Kind::Entry && sameName(m_lines[i].name, key))
            return i;
    }
    return -1;
}

bool IniFile::hasSection(const QString& section) const
{
    return sectionHeader(section) >= 0;
}

bool IniFile::contains(const QString& section, const QString& key) const
{
    return entryLine(section, key) >= 0;
}

QString IniFile::value(const QString& section, const QString& key, const QString& defaultValue) const
{
    const int i = entryLine(section, key);
    return i < 0 ? defaultValue : m_lines[i].value;
}

int IniFile::intValue(const QString& section, const QString& key, int defaultValue) const
{
    const int i = entryLine(section, key);
    if (i < 0)
        return defaultValue;
    bool ok = false;
    // Base 10 only. "12abc", or a value beyond int's range, fails and yields the default.
    const int parsed = m_lines[i].value.toInt(&ok, 10);
    return ok ? parsed : defaultValue;
}

QStringList IniFile::keys(const QString& section) const
{
    QStringList result;
    const int header = sectionHeader(section);
    if (header < 0)
        return result;
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        if (m_lines[i].kind != Line::Kind::Entry)
            continue;
        // Duplicate keys are listed once, in the spelling and position of their first occurrence.
        const bool seen = std::any_of(result.cbegin(), result.cend(),
                                      [&](const QString& k) { return sameName(k, m_lines[i].name); });
        if (!seen)
            result.append(m_lines[i].name);
    }
    return result;
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value)
{
    if (!validName(section, false))
        throw Error(QStringLiteral("无效的配置节名：%1").arg(section));
    if (!validName(key, true))
        throw Error(QStringLiteral("无效的配置项名：%1").arg(key));
    QString clean = value;
    // "\r\n" is replaced first so that it becomes one blank, not two.
    clean.replace(QLatin1String("\r\n"), QLatin1String(" "));
    clean.replace(QLatin1Char('\r'), QLatin1Char(' '));
    clean.replace(QLatin1Char('\n'), QLatin1Char(' '));
    clean = clean.trimmed();

    const int existing = entryLine(section, key);
    if (existing >= 0) {
        Line& line = m_lines[existing];
        line.value = clean;
        // The line is rebuilt as name=value, so spacing around "=" and anything after the value on
        // that line are dropped.
        line.text = line.name + QLatin1Char('=') + clean; // keeps the key's spelling in the file
        return;
    }
    Line entry;
    entry.kind = Line::Kind::Entry;
    entry.name = key;
    entry.value = clean;
    entry.text = key + QLatin1Char('=') + clean;

    const int header = sectionHeader(section);
    if (header < 0) {
        Line head;
        head.kind = Line::Kind::Section;
        head.name = section;
        head.text = QLatin1Char('[') + section + QLatin1Char(']');
        m_lines.append(head);
        m_lines.append(entry);
        return;
    }
    // After the section's last non-blank line, so that blank separator lines stay below it.
    int insertAt = sectionEnd(header);
    // Sections "[A]", "x=1", "", "[B]" become "[A]", "x=1", "y=2", "", "[B]". The loop stops right
    // after the header, so an empty section gets its entry directly below the header.
    while (insertAt > header + 1 && m_lines[insertAt - 1].text.trimmed().isEmpty())
        --insertAt;
    m_lines.insert(insertAt, entry);
}

void IniFile::removeSection(const QString& section)
{
    // The search is repeated after every removal because indices shift. The section's blank and
    // comment lines go too.
    for (int header = sectionHeader(section); header >= 0; header = sectionHeader(section))
        m_lines.remove(header, sectionEnd(header) - header);
}

QByteArray IniFile::toUtf8() const
{
    // The ending follows every line, including the last, so a file read without a final break is
    // written with one.
    const QByteArray eol = m_crlf ? QByteArray("\r\n") : QByteArray("\n");
    QByteArray out;
    if (m_bom)
        out += kBom;
    for (const Line& line : m_lines) {
        out += line.text.toUtf8();
        out += eol;
    }
    return out;
}

void IniFile::save() const
{
    // A file never loaded has no path and cannot be saved.
    if (m_path.isEmpty())
        throw Error(QStringLiteral("配置文件没有路径"), Error::Kind::Io);
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("无法写入配置文件 %1：%2").arg(m_path, file.errorString()),
                    Error::Kind::Io);
    // Restrict the temporary file before any content reaches the disk.
    if (m_ownerOnly)
        file.setPermissions(ownerOnly);
    const QByteArray bytes = toUtf8();
    // A short write or a failed commit throws. QSaveFile then drops its temporary file, leaving
    // the old file as it was.
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw Error(QStringLiteral("无法写入配置文件 %1：%2").arg(m_path, file.errorString()),
                    Error::Kind::Io);
    // Permissions are set again on the final path after commit; a failure here throws although the
    // new content is already in place.
    if (m_ownerOnly && !QFile::setPermissions(m_path, ownerOnly))
        throw Error(QStringLiteral("无法设置配置文件 %1 的权限").arg(m_path), Error::Kind::Io);
}

} // namespace qv
