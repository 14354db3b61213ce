#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

// Finds the comma-separated fields of the engine data file, the category file and the country
// list, as slices of the text it is given: decoded text, or the file's bytes (every separator is
// ASCII, so a field has the same bounds in both). Commas and line ends (CR LF, LF or a lone CR)
// separate fields. A field in double quotes is the text between them (commas included; text
// after the closing quote up to the next separator is dropped; a quote that is never closed
// runs to the end). An unquoted field loses its leading and trailing blanks. Blank lines are
// passed over.
template <typename View> class FieldScanner
{
public:
    explicit FieldScanner(View text)
        : m_text(text)
    { }

    // True when nothing but blanks and line ends is left.
    bool atEnd()
    {
        if (!m_atLineStart)
            return false;
        skipBlankLines();
        return m_pos >= m_text.size();
    }

    // The next field's place in the text; false when the text is exhausted.
    bool next(qsizetype &begin, qsizetype &length)
    {
        if (m_atLineStart) {
            skipBlankLines();
            if (m_pos >= m_text.size())
                return false;
        }
        skipBlanks();
        const qsizetype n = m_text.size();
        if (m_pos < n && m_text[m_pos] == '"') {
            begin = m_pos + 1;
            qsizetype close = begin;
            while (close < n && m_text[close] != '"')
                ++close;
            length = close - begin;
            m_pos = close < n ? close + 1 : n;
            skipToSeparator();
        } else {
            begin = m_pos;
            skipToSeparator();
            qsizetype end = m_pos;
            while (end > begin && isBlank(end - 1))
                --end;
            length = end - begin;
        }
        consumeSeparator();
        return true;
    }

private:
    bool isBlank(qsizetype pos) const { return m_text[pos] == ' ' || m_text[pos] == '\t'; }
    bool isLineEnd(qsizetype pos) const { return m_text[pos] == '\r' || m_text[pos] == '\n'; }

    void skipBlanks()
    {
        while (m_pos < m_text.size() && isBlank(m_pos))
            ++m_pos;
    }

    void skipToSeparator()
    {
        while (m_pos < m_text.size() && m_text[m_pos] != ',' && !isLineEnd(m_pos))
            ++m_pos;
    }

    void skipBlankLines()
    {
        // Only at the start of a line: a line holding nothing is not a field.
        qsizetype pos = m_pos;
        while (pos < m_text.size()) {
            while (pos < m_text.size() && isBlank(pos))
                ++pos;
            if (pos < m_text.size() && isLineEnd(pos)) {
                ++pos;
                m_pos = pos;
                continue;
            }
            break;
        }
        if (pos >= m_text.size())
            m_pos = pos;
    }

    void consumeSeparator()
    {
        if (m_pos >= m_text.size()) {
            m_atLineStart = true;
            return;
        }
        if (m_text[m_pos] == ',') {
            ++m_pos;
            m_atLineStart = false;
            return;
        }
        // A line end: CR LF counts once.
        if (m_text[m_pos] == '\r' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '\n')
            ++m_pos;
        ++m_pos;
        m_atLineStart = true;
    }

    View m_text;
    qsizetype m_pos = 0;
    bool m_atLineStart = true;
};

// The fields of decoded text, one string each.
class FieldReader
{
public:
    explicit FieldReader(QStringView text);

    // True when nothing but blanks and line ends is left.
    bool atEnd() { return m_scanner.atEnd(); }

    // The next field, or nothing when the text is exhausted.
    std::optional<QString> next();

private:
    QStringView m_text;
    FieldScanner<QStringView> m_scanner;
};
