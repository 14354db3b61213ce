#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// Reads the comma-separated fields of the engine data file, the category file and the country
// list. Commas and line ends (CR LF, LF or a lone CR) separate fields. A field in double quotes
// is the text between them (commas included; text after the closing quote up to the next
// separator is dropped; a quote that is never closed runs to the end). An unquoted field loses
// its leading and trailing blanks. Blank lines are passed over.
class FieldReader
{
public:
    explicit FieldReader(QStringView text);

    // True when nothing but blanks and line ends is left.
    bool atEnd();

    // The next field, or nothing when the text is exhausted.
    std::optional<QString> next();

private:
    bool isLineEnd(qsizetype pos) const;
    void skipBlanks();
    void skipBlankLines();
    void consumeSeparator();

    QStringView m_text;
    qsizetype m_pos = 0;
    bool m_atLineStart = true;
};
