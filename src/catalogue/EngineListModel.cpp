#include "catalogue/EngineListModel.h"

#include "core/TextCodec.h"

#include <QHash>

#include <climits>

namespace {

// A row is its header, then the text of its eight fields one after another. The short header
// is four characters holding the eight lengths a byte each (the second below 128, so the first
// character's top bit stays clear); any other row has the long header: a first character with
// the top bit set, then each length in two characters.
constexpr int kFields = EngineRecord::kFieldCount;
constexpr qsizetype kShortHeader = kFields / 2;
constexpr qsizetype kLongHeader = 1 + 2 * kFields;
constexpr char16_t kLongMark = 0x8000;

// The length of a field as the row's header gives it.
qsizetype fieldLength(const QChar *row, bool longHeader, int column)
{
    if (longHeader)
        return (qsizetype(row[1 + 2 * column].unicode()) << 16) | row[2 + 2 * column].unicode();
    return (row[column / 2].unicode() >> (8 * (column % 2))) & 0xFF;
}

bool isAscii(QStringView text)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// The hash of a name's folded form: ASCII names are folded on the fly.
size_t foldedHash(QStringView name)
{
    if (!isAscii(name))
        return qHash(name.toString().toCaseFolded());
    size_t h = 1469598103934665603ull;
    for (QChar c : name) {
        char16_t u = c.unicode();
        if (u >= 'A' && u <= 'Z')
            u += 'a' - 'A';
        h = (h ^ u) * 1099511628211ull;
    }
    return h;
}

bool sameFoldedName(QStringView a, QStringView b)
{
    if (isAscii(a) && isAscii(b))
        return a.compare(b, Qt::CaseInsensitive) == 0;
    return a.toString().toCaseFolded() == b.toString().toCaseFolded();
}

} // namespace

EngineListModel::EngineListModel(const QStringList &headers, QObject *parent)
    : QAbstractTableModel(parent)
    , m_headers(headers)
{
    Q_ASSERT(m_headers.size() == EngineRecord::kFieldCount);
}

int EngineListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown);
}

int EngineListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : EngineRecord::kFieldCount;
}

QVariant EngineListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    if (role != Qt::DisplayRole)
        return QVariant();
    return field(index.row(), index.column());
}

QVariant EngineListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0
        || section >= m_headers.size())
        return QVariant();
    return m_headers[section];
}

QStringView EngineListModel::fieldAt(qsizetype start, int column) const
{
    const QChar *row = m_text.constData() + start;
    const bool longHeader = row[0].unicode() & kLongMark;
    qsizetype pos = longHeader ? kLongHeader : kShortHeader;
    for (int c = 0; c < column; ++c)
        pos += fieldLength(row, longHeader, c);
    return QStringView(row + pos, fieldLength(row, longHeader, column));
}

QStringView EngineListModel::fieldView(qsizetype row, int column) const
{
    return fieldAt(m_starts[size_t(row)], column);
}

qsizetype EngineListModel::rowEnd(qsizetype start) const
{
    const QStringView last = fieldAt(start, EngineRecord::kFieldCount - 1);
    return (last.constData() - m_text.constData()) + last.size();
}

QString EngineListModel::field(int row, int column) const
{
    Q_ASSERT(row >= 0 && row < m_shown && column >= 0 && column < EngineRecord::kFieldCount);
    return fieldView(row, column).toString();
}

EngineRecord EngineListModel::record(int row) const
{
    Q_ASSERT(row >= 0 && row < m_shown);
    // One walk over the row's header, field after field.
    const QChar *const text = m_text.constData() + m_starts[size_t(row)];
    const bool longHeader = text[0].unicode() & kLongMark;
    const QChar *field = text + (longHeader ? kLongHeader : kShortHeader);
    EngineRecord out;
    for (int c = 0; c < EngineRecord::kFieldCount; ++c) {
        const qsizetype length = fieldLength(text, longHeader, c);
        if (length > 0)
            out.field(c) = madeField(c, QStringView(field, length));
        field += length;
    }
    return out;
}

QString EngineListModel::madeField(int column, QStringView text) const
{
    std::array<QString, 2> &made = m_madeFields[size_t(column)];
    for (const QString &field : made) {
        if (field == text)
            return field;
    }
    made[1] = std::move(made[0]);
    made[0] = text.toString();
    return made[0];
}

QVector<EngineRecord> EngineListModel::records() const
{
    QVector<EngineRecord> out;
    out.reserve(m_shown);
    for (qsizetype row = 0; row < m_shown; ++row)
        out.append(record(int(row)));
    return out;
}

int EngineListModel::rowOf(const QString &engineName) const
{
    if (m_table.empty())
        return -1;
    return int(m_table[slotOf(engineName, foldedHash(engineName))]) - 1;
}

size_t EngineListModel::slotOf(QStringView name, size_t hash) const
{
    const size_t mask = m_table.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const quint32 entry = m_table[slot];
        if (entry == 0 || sameFoldedName(fieldView(qsizetype(entry) - 1, 0), name))
            return slot;
    }
}

void EngineListModel::addToTable(qsizetype row, size_t hash)
{
    const size_t mask = m_table.size() - 1;
    size_t slot = hash & mask;
    while (m_table[slot] != 0)
        slot = (slot + 1) & mask;
    m_table[slot] = quint32(row + 1);
}

void EngineListModel::rebuildTable()
{
    // Kept at most half full, so a look-up passes few rows.
    size_t size = 16;
    while (size < m_starts.size() * 2 + 2)
        size *= 2;
    m_table.assign(size, 0);
    for (size_t row = 0; row < m_starts.size(); ++row)
        addToTable(qsizetype(row), foldedHash(fieldView(qsizetype(row), 0)));
}

void EngineListModel::reserve(qsizetype characters, qsizetype rows)
{
    m_text.reserve(m_text.size() + characters);
    m_starts.reserve(m_starts.size() + size_t(qMin<qsizetype>(rows, UINT32_MAX)));
}

void EngineListModel::beginRow()
{
    m_rowBegin = m_text.size();
    m_fieldsAdded = 0;
    // The short header's place; endRow() fills it in or makes room for the long one.
    m_text.resize(m_rowBegin + kShortHeader);
}

void EngineListModel::addField(QStringView text)
{
    Q_ASSERT(m_rowBegin >= 0 && m_fieldsAdded < kFields);
    m_lengths[size_t(m_fieldsAdded++)] = text.size();
    m_text.append(text);
}

void EngineListModel::writeHeader()
{
    bool fitsShort = m_lengths[1] < 128;
    for (qsizetype length : m_lengths)
        fitsShort = fitsShort && length < 256;
    QChar *row = m_text.data() + m_rowBegin;
    if (fitsShort) {
        for (int c = 0; c < kFields; c += 2)
            row[c / 2] = QChar(char16_t(m_lengths[size_t(c)] | (m_lengths[size_t(c + 1)] << 8)));
        return;
    }
    m_text.insert(m_rowBegin + kShortHeader, QString(kLongHeader - kShortHeader, QChar()));
    row = m_text.data() + m_rowBegin;
    row[0] = QChar(kLongMark);
    for (int c = 0; c < kFields; ++c) {
        row[1 + 2 * c] = QChar(char16_t(m_lengths[size_t(c)] >> 16));
        row[2 + 2 * c] = QChar(char16_t(m_lengths[size_t(c)] & 0xFFFF));
    }
}

void EngineListModel::addField(QByteArrayView bytes, bool utf8)
{
    Q_ASSERT(m_rowBegin >= 0 && m_fieldsAdded < kFields);
    // Widened byte by byte, which is the decoding of ASCII; a field with other bytes is taken
    // back and decoded whole.
    const qsizetype at = m_text.size();
    m_text.resize(at + bytes.size());
    QChar *out = m_text.data() + at;
    unsigned char high = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        high |= b;
        out[i] = QChar(char16_t(b));
    }
    if (high >= 0x80) {
        m_text.truncate(at);
        addField(utf8 ? TextCodec::decodeUtf8Exact(bytes) : TextCodec::decodeWindows1252(bytes));
        return;
    }
    m_lengths[size_t(m_fieldsAdded++)] = bytes.size();
}

bool EngineListModel::endRow()
{
    Q_ASSERT(m_rowBegin >= 0);
    while (m_fieldsAdded < kFields)
        addField(QStringView());
    writeHeader();
    const qsizetype begin = m_rowBegin;
    m_rowBegin = -1;
    const QStringView name = fieldAt(begin, 0);
    const size_t hash = foldedHash(name);
    if ((!m_table.empty() && m_table[slotOf(name, hash)] != 0) || begin > qsizetype(UINT32_MAX)
        || m_starts.size() >= UINT32_MAX - 1) {
        m_text.truncate(begin);
        return false;
    }
    m_starts.push_back(quint32(begin));
    if (m_table.size() < m_starts.size() * 2)
        rebuildTable();
    else
        addToTable(qsizetype(m_starts.size()) - 1, hash);
    return true;
}

int EngineListModel::insertEndedRows()
{
    const qsizetype ended = qsizetype(m_starts.size());
    if (ended == m_shown)
        return 0;
    beginInsertRows(QModelIndex(), int(m_shown), int(ended - 1));
    const int added = int(ended - m_shown);
    m_shown = ended;
    endInsertRows();
    return added;
}

bool EngineListModel::append(const EngineRecord &record)
{
    beginRow();
    for (int c = 0; c < EngineRecord::kFieldCount; ++c)
        addField(record.field(c));
    if (!endRow())
        return false;
    insertEndedRows();
    return true;
}

int EngineListModel::appendRecords(const QVector<EngineRecord> &records)
{
    for (const EngineRecord &record : records) {
        beginRow();
        for (int c = 0; c < EngineRecord::kFieldCount; ++c)
            addField(record.field(c));
        endRow();
    }
    return insertEndedRows();
}

bool EngineListModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || row < 0 || count <= 0 || row + count > m_shown)
        return false;
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    for (qsizetype r = row; r < row + count; ++r)
        m_unused += rowEnd(m_starts[size_t(r)]) - m_starts[size_t(r)];
    m_starts.erase(m_starts.begin() + row, m_starts.begin() + row + count);
    m_shown -= count;
    if (m_unused > m_text.size() / 2) {
        // Compacted once half the text belongs to no row.
        QString kept;
        kept.reserve(m_text.size() - m_unused);
        for (quint32 &start : m_starts) {
            const qsizetype from = start;
            start = quint32(kept.size());
            kept.append(QStringView(m_text).sliced(from, rowEnd(from) - from));
        }
        m_text = std::move(kept);
        m_unused = 0;
    }
    rebuildTable();
    endRemoveRows();
    return true;
}

void EngineListModel::clear()
{
    if (m_starts.empty() && m_text.isEmpty())
        return;
    const bool shown = m_shown > 0;
    if (shown)
        beginResetModel();
    m_text = QString();
    m_starts = {};
    m_table = {};
    m_shown = 0;
    m_unused = 0;
    m_rowBegin = -1;
    if (shown)
        endResetModel();
}

QString EngineListModel::foldName(const QString &engineName)
{
    return engineName.toCaseFolded();
}
