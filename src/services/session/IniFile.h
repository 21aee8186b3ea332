#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace qv {

// A small INI reader/writer for the program's own files (SysSet.ini, saved grid layouts).
//
// The text is UTF-8 (a leading byte order mark is accepted and kept). Sections are "[Name]" lines,
// entries are "key=value" lines; section and key names are matched without regard to case, keys and
// values are trimmed. When a section or key occurs twice, the first occurrence is the one read and
// written. Lines that are neither (comments, garbage, "=value") are ignored when reading and written
// back exactly as they were, as is every line the program did not change. Line endings of an
// existing file are kept.
class IniFile
{
public:
    IniFile() = default;

    // Remembers `path` for save() and reads the file. Returns false (and starts empty) when the file
    // does not exist or cannot be read.
    bool load(const QString& path);
    const QString& path() const { return m_path; }

    bool hasSection(const QString& section) const;
    bool contains(const QString& section, const QString& key) const;
    QString value(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    // A decimal integer with optional sign; anything else (or a missing key) yields `defaultValue`.
    int intValue(const QString& section, const QString& key, int defaultValue) const;
    QStringList keys(const QString& section) const;

    // Replaces the value in place, or appends the key after the last line of its section, or appends
    // a new section at the end. Line breaks inside `value` become blanks. Throws qv::Error when the
    // section or key name cannot be written as an INI line.
    void setValue(const QString& section, const QString& key, const QString& value);
    // Removes every section of that name together with its lines.
    void removeSection(const QString& section);

    // With this set, save() leaves the file readable and writable by its owner only (0600).
    void setOwnerOnly(bool ownerOnly) { m_ownerOnly = ownerOnly; }
    bool ownerOnly() const { return m_ownerOnly; }

    // Writes atomically to path(): a failed save leaves the old file untouched. Throws qv::Error (Io).
    void save() const;
    QByteArray toUtf8() const;

private:
    struct Line
    {
        enum class Kind { Other, Section, Entry };
        Kind kind = Kind::Other;
        QString text; // the line as read or as last written
        QString name; // section name or key
        QString value;
    };

    static Line parseLine(const QString& text);
    int sectionHeader(const QString& section) const; // index of the first header, -1 when missing
    int sectionEnd(int header) const;                // index after the section's last line
    int entryLine(const QString& section, const QString& key) const;

    QString m_path;
    QList<Line> m_lines;
    bool m_bom = false;
    bool m_crlf = false;
    bool m_ownerOnly = false;
};

} // namespace qv
