#include "core/FieldReader.h"

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

} // namespace

FieldReader::FieldReader(QStringView text)
    : m_text(text)
{
}

bool FieldReader::isLineEnd(qsizetype pos) const
{
    return m_text[pos] == u'\r' || m_text[pos] == u'\n';
}

void FieldReader::skipBlanks()
{
    while (m_pos < m_text.size() && isBlank(m_text[m_pos]))
        ++m_pos;
}

void FieldReader::skipBlankLines()
{
    // Only at the start of a line: a line holding nothing is not a field.
    qsizetype pos = m_pos;
    while (pos < m_text.size()) {
        while (pos < m_text.size() && isBlank(m_text[pos]))
            ++pos;
        if (pos < m_text.size() && (m_text[pos] == u'\r' || m_text[pos] == u'\n')) {
            ++pos;
            m_pos = pos;
            continue;
        }
        break;
    }
    if (pos >= m_text.size())
        m_pos = pos;
}

void FieldReader::consumeSeparator()
{
    if (m_pos >= m_text.size()) {
        m_atLineStart = true;
        return;
    }
    if (m_text[m_pos] == u',') {
        ++m_pos;
        m_atLineStart = false;
        return;
    }
    // A line end: CR LF counts once.
    if (m_text[m_pos] == u'\r' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == u'\n')
        ++m_pos;
    ++m_pos;
    m_atLineStart = true;
}

bool FieldReader::atEnd()
{
    if (!m_atLineStart)
        return false;
    skipBlankLines();
    return m_pos >= m_text.size();
}

std::optional<QString> FieldReader::next()
{
    if (m_atLineStart) {
        skipBlankLines();
        if (m_pos >= m_text.size())
            return std::nullopt;
    }
    skipBlanks();
    const qsizetype n = m_text.size();
    QString value;
    if (m_pos < n && m_text[m_pos] == u'"') {
        const qsizetype open = m_pos + 1;
        qsizetype close = m_text.indexOf(u'"', open);
        if (close < 0)
            close = n;
        value = m_text.sliced(open, close - open).toString();
        m_pos = close < n ? close + 1 : n;
        while (m_pos < n && m_text[m_pos] != u',' && !isLineEnd(m_pos))
            ++m_pos;
    } else {
        const qsizetype begin = m_pos;
        while (m_pos < n && m_text[m_pos] != u',' && !isLineEnd(m_pos))
            ++m_pos;
        qsizetype end = m_pos;
        while (end > begin && isBlank(m_text[end - 1]))
            --end;
        value = m_text.sliced(begin, end - begin).toString();
    }
    consumeSeparator();
    return value;
}
