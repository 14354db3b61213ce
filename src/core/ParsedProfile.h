#pragma once

#include <QHash>
#include <QString>

#include <optional>

// A profile file's text with its sections found, for look-ups without parsing again. Long
// sections get a table of their keys at their first look-up.
class ParsedProfile
{
public:
    explicit ParsedProfile(QString text);

    // The value as readProfileString gives it, or the empty text.
    QString read(QStringView section, QStringView key) const;

private:
    // Where a raw value lies in m_text.
    struct ValueSpan {
        qsizetype start = 0;
        qsizetype length = 0;
    };
    // The body of a section: from the end of its header line to the next header line.
    struct SectionSpan {
        qsizetype begin = 0;
        qsizetype end = 0;
    };

    std::optional<ValueSpan> find(QStringView section, QStringView key) const;
    std::optional<ValueSpan> findInTable(const QString &section, QStringView body,
                                         const QString &key) const;

    QString m_text;
    QHash<QString, SectionSpan> m_sections; // folded name; the first section of a name
    mutable QHash<QString, QHash<QString, ValueSpan>> m_keyTables;
};
