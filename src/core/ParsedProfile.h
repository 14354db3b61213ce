#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>
#include <vector>

// A profile file's bytes with its sections found, for look-ups without parsing again. The file
// is UTF-8 when it is valid UTF-8, else Windows-1252; a value is decoded when it is read. Long
// sections get a table of their keys at their first look-up.
class ParsedProfile
{
public:
    explicit ParsedProfile(QByteArray bytes);

    // The value as readProfileString gives it, or the empty text.
    QString read(QStringView section, QStringView key) const;

    // The same for many reads in a row by an ASCII section name and a key made ready by
    // ProfileGrammar::wanted(): the value's bytes in bytes() when they are its text as they
    // stand (ASCII, nothing to cut), else the text itself. The cursor, 0 at first, lets reads
    // in the order of the file's sections find each next one without a look-up.
    struct Value {
        QByteArrayView bytes;
        QString text;
        bool isText = false;
    };
    Value readAscii(QByteArrayView section, const QString &wantedKey, qsizetype &cursor) const;

    const QByteArray &bytes() const { return m_bytes; }
    bool isUtf8() const { return m_utf8; }

private:
    // Where a raw value lies in m_bytes.
    struct ValueSpan {
        qsizetype start = 0;
        qsizetype length = 0;
    };
    // A section's name, and its body: from the end of its header line to the next header line.
    struct Section {
        qsizetype nameStart = 0;
        qsizetype nameLength = 0;
        qsizetype begin = 0;
        qsizetype end = 0;
        qsizetype nextSameHash = -1; // another section whose name has the same hash
    };

    QString decoded(QByteArrayView bytes) const;
    QByteArrayView view(qsizetype start, qsizetype length) const;
    // The section of this name: folded is the wanted name, ascii its bytes when it is ASCII.
    const Section *section(quint32 hash, QStringView folded, QByteArrayView ascii) const;
    // The same from the first section of the name's hash on.
    const Section *sectionFrom(qsizetype first, QStringView folded, QByteArrayView ascii) const;
    std::optional<ValueSpan> find(const Section &section, const QString &wantedKey) const;
    std::optional<ValueSpan> findInTable(const Section &section, const QString &wantedKey) const;
    bool sameKey(QByteArrayView lineKey, const QString &wantedKey) const;

    QByteArray m_bytes;
    bool m_utf8 = true;
    std::vector<Section> m_sections; // the first section of each name
    QHash<quint32, qint32> m_firstOfHash; // folded name's hash: 1 + its first section
    mutable QHash<qsizetype, QHash<QString, ValueSpan>> m_keyTables;
};
