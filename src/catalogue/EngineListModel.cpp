/*
 * Stores each engine as eight spans into kept byte buffers and decodes a field only when it is
 * asked for. Buffer 0 is the model's own growing text; the others are shared with whoever handed
 * them in. A row is built with beginRow(), addField() and endRow(), then waits past m_shown until
 * insertEndedRows() drops repeated names, indexes the rest and shows them in one insertion. Names
 * are found by case-folded hash, through a sorted table for bulk loads and hash chains for small
 * additions. Removing rows rebuilds both.
 */
#include "catalogue/EngineListModel.h"

#include "core/FoldedName.h"
#include "core/TextCodec.h"

#include <algorithm>
#include <climits>

namespace {

constexpr int kFields = EngineRecord::kFieldCount;
// Rows point into their bytes with four-byte places: bytes past 4 GB take no rows.
constexpr qsizetype kPlaceLimit = qsizetype(UINT32_MAX);

QString decoded(QByteArrayView bytes, bool utf8)
{
    // ASCII is itself in both codes; a view sorting a column asks for every field.
    if (FoldedName::isAscii(bytes))
        return QString::fromLatin1(bytes);
    return utf8 ? TextCodec::decodeUtf8Exact(bytes) : TextCodec::decodeWindows1252(bytes);
}

// Compares the hash alone, so that equal_range() yields every row with that hash and not just one
// hash and row pair.
bool byHash(const std::pair<quint32, qint32> &a, const std::pair<quint32, qint32> &b)
{
    return a.first < b.first;
}

} // namespace

// The list of buffers starts with one entry, the own text. Entry 0 must exist at all times, as
// empty and copied fields refer to it.
EngineListModel::EngineListModel(const QStringList &headers, QObject *parent)
    : QAbstractTableModel(parent)
    , m_headers(headers)
    , m_kept(1)
{
    Q_ASSERT(m_headers.size() == EngineRecord::kFieldCount);
}

int EngineListModel::rowCount(const QModelIndex &parent) const
{
    // Rows that are ended but not yet inserted are left out, so views never see them early.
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

// The view is good only while its buffer stays unchanged; adding to the own text may move it.
QByteArrayView EngineListModel::bytesOf(const Row &row, int column) const
{
    const Span span = row.spans[size_t(column)];
    return QByteArrayView(m_kept[row.kept[size_t(column)]].bytes.constData() + span.start,
                          span.length);
}

QString EngineListModel::text(const Row &row, int column) const
{
    return decoded(bytesOf(row, column), m_kept[row.kept[size_t(column)]].utf8);
}

QString EngineListModel::field(int row, int column) const
{
    Q_ASSERT(row >= 0 && row < m_shown && column >= 0 && column < EngineRecord::kFieldCount);
    return text(m_rows[size_t(row)], column);
}

EngineRecord EngineListModel::record(int row) const
{
    Q_ASSERT(row >= 0 && row < m_shown);
    const Row &r = m_rows[size_t(row)];
    EngineRecord out;
    for (int c = 0; c < EngineRecord::kFieldCount; ++c) {
        // An empty field is left as the record's default, which spares the cache a look-up.
        if (r.spans[size_t(c)].length > 0)
            out.field(c) = madeField(r, c);
    }
    return out;
}

// Remembers the last two texts made for each column, so records with repeating values share one
// string. For GET, GET, POST, GET only two strings are made: POST moves GET to the second place,
// where the last look-up finds it. A third value pushes out the older one. The cache is written
// even though the method is const.
QString EngineListModel::madeField(const Row &row, int column) const
{
    const QByteArrayView bytes = bytesOf(row, column);
    const bool utf8 = m_kept[row.kept[size_t(column)]].utf8;
    std::array<Made, 2> &made = m_madeFields[size_t(column)];
    for (const Made &m : made) {
        // The code is compared too, since the same bytes can mean different text in UTF-8 and
        // Windows-1252.
        if (m.utf8 == utf8 && QByteArrayView(m.bytes) == bytes)
            return m.text;
    }
    made[1] = std::move(made[0]);
    made[0] = Made {bytes.toByteArray(), utf8, decoded(bytes, utf8)};
    return made[0].text;
}

QVector<EngineRecord> EngineListModel::records() const
{
    QVector<EngineRecord> out;
    out.reserve(m_shown);
    for (qsizetype row = 0; row < m_shown; ++row)
        out.append(record(int(row)));
    return out;
}

// Both ways must give one hash for one name: rowOf() hashes text, while most rows may be hashed
// from their bytes.
quint32 EngineListModel::nameHash(const Row &row) const
{
    const QByteArrayView name = bytesOf(row, 0);
    if (FoldedName::isAscii(name))
        return FoldedName::hashAscii(name);
    return FoldedName::hash(text(row, 0));
}

bool EngineListModel::sameName(const Row &a, const Row &b) const
{
    const QByteArrayView nameA = bytesOf(a, 0);
    const QByteArrayView nameB = bytesOf(b, 0);
    if (FoldedName::isAscii(nameA) && FoldedName::isAscii(nameB))
        return FoldedName::sameAscii(nameA, nameB);
    // One name outside ASCII is enough to decode both, as the two may be kept in different codes.
    return FoldedName::same(text(a, 0), text(b, 0));
}

bool EngineListModel::sameName(const Row &row, QStringView name) const
{
    const QByteArrayView bytes = bytesOf(row, 0);
    if (FoldedName::isAscii(bytes) && FoldedName::isAscii(name))
        return name.compare(QLatin1String(bytes.data(), bytes.size()), Qt::CaseInsensitive) == 0;
    return FoldedName::same(text(row, 0), name);
}

// Returns the row of this name whatever its letter case, or -1. An equal hash only makes a row a
// candidate; the name itself decides. Both indexes have to be searched, since a row is entered in
// just one of them.
int EngineListModel::rowOf(const QString &engineName) const
{
    const quint32 hash = FoldedName::hash(engineName);
    const auto range = std::equal_range(m_sorted.begin(), m_sorted.end(),
                                        std::pair<quint32, qint32>(hash, 0), byHash);
    for (auto it = range.first; it != range.second; ++it) {
        if (sameName(m_rows[size_t(it->second)], engineName))
            return it->second;
    }
    const auto first = m_firstOfHash.constFind(hash);
    if (first == m_firstOfHash.constEnd())
        return -1;
    // Chain heads are stored as row + 1, hence the - 1; a negative link ends the chain.
    for (qint32 at = *first - 1; at >= 0; at = m_rows[size_t(at)].nextSameHash) {
        if (sameName(m_rows[size_t(at)], engineName))
            return at;
    }
    return -1;
}

// Does what rowOf() does for a row already in bytes, so an ASCII name need not be decoded to be
// checked.
qint32 EngineListModel::rowNamed(quint32 hash, const Row &row) const
{
    const auto range = std::equal_range(m_sorted.begin(), m_sorted.end(),
                                        std::pair<quint32, qint32>(hash, 0), byHash);
    for (auto it = range.first; it != range.second; ++it) {
        if (sameName(m_rows[size_t(it->second)], row))
            return it->second;
    }
    const auto first = m_firstOfHash.constFind(hash);
    if (first == m_firstOfHash.constEnd())
        return -1;
    for (qint32 at = *first - 1; at >= 0; at = m_rows[size_t(at)].nextSameHash) {
        if (sameName(m_rows[size_t(at)], row))
            return at;
    }
    return -1;
}

void EngineListModel::enterLater(qsizetype row, quint32 hash)
{
    // A new hash entry starts at 0, which stands for no row. With an empty chain, row 5 gets the
    // link -1 and the head becomes 6; row 9 with the same hash then gets the link 5 and the head
    // becomes 10. A search visits 9, then 5.
    qint32 &first = m_firstOfHash[hash];
    m_rows[size_t(row)].nextSameHash = first - 1;
    first = qint32(row) + 1;
}

// Drops waiting rows whose name is already listed or came earlier in the same batch, closes the
// gaps and indexes the rest. Must run before the rows are announced, because their number is not
// known until then.
void EngineListModel::resolveEnded()
{
    // Sorted by hash, then row: a name's first row meets its repeats as neighbours.
    std::sort(m_pending.begin(), m_pending.end());
    std::vector<bool> dropped(m_rows.size() - size_t(m_shown), false);
    bool anyDropped = false;
    for (size_t i = 0; i < m_pending.size(); ++i) {
        const auto [hash, row] = m_pending[i];
        const Row &r = m_rows[size_t(row)];
        // Waiting rows are not in the index yet, so a row cannot find itself here.
        bool drop = rowNamed(hash, r) >= 0;
        // Walks back over the waiting rows with the same hash, which all have lower row numbers.
        // Dropped ones can be passed over, because the row that displaced them is met as well.
        for (size_t j = i; !drop && j > 0 && m_pending[j - 1].first == hash; --j) {
            const qint32 earlier = m_pending[j - 1].second;
            drop = !dropped[size_t(earlier - m_shown)] && sameName(m_rows[size_t(earlier)], r);
        }
        if (drop) {
            dropped[size_t(row - m_shown)] = true;
            anyDropped = true;
        }
    }
    if (anyDropped) {
        // Later rows move up over the dropped ones.
        std::vector<qint32> movedTo(dropped.size(), -1);
        // With 3 rows shown and Alpha, alpha, Beta waiting as rows 3, 4 and 5, alpha is dropped.
        // movedTo becomes 3, -1, 4, and the table shrinks to 5 rows.
        size_t to = size_t(m_shown);
        for (size_t i = 0; i < dropped.size(); ++i) {
            Row &row = m_rows[size_t(m_shown) + i];
            if (dropped[i]) {
                for (int c = 0; c < kFields; ++c) {
                    // Own text of a dropped row stays in the buffer; it is counted so that
                    // removeRows() can tell when compacting pays.
                    if (row.kept[size_t(c)] == 0)
                        m_ownUnused += row.spans[size_t(c)].length;
                }
                continue;
            }
            movedTo[i] = qint32(to);
            m_rows[to++] = row;
        }
        m_rows.resize(to);
        size_t kept = 0;
        // Moving up keeps the rows in their order, so m_pending remains sorted by hash and row, as
        // the merge below needs.
        for (const auto &[hash, row] : m_pending) {
            if (movedTo[size_t(row - m_shown)] >= 0)
                m_pending[kept++] = {hash, movedTo[size_t(row - m_shown)]};
        }
        m_pending.resize(kept);
    }
    // A whole load is merged into the sorted table; a few rows go to the hash table.
    if (m_pending.size() >= 64 || m_pending.size() * 8 >= m_sorted.size()) {
        const size_t middle = m_sorted.size();
        m_sorted.insert(m_sorted.end(), m_pending.begin(), m_pending.end());
        std::inplace_merge(m_sorted.begin(), m_sorted.begin() + qsizetype(middle), m_sorted.end());
    } else {
        for (const auto &[hash, row] : m_pending)
            enterLater(row, hash);
    }
    m_pending.clear();
}

// Removal shifts the row numbers, so both indexes are made anew and chained rows pass into the
// sorted table. It takes in every row of m_rows, so no ended row may still be waiting in
// m_pending.
void EngineListModel::rebuildIndex()
{
    m_firstOfHash.clear();
    m_sorted.clear();
    m_sorted.reserve(m_rows.size());
    for (size_t row = 0; row < m_rows.size(); ++row) {
        m_rows[row].nextSameHash = -1;
        m_sorted.emplace_back(nameHash(m_rows[row]), qint32(row));
    }
    std::sort(m_sorted.begin(), m_sorted.end());
}

void EngineListModel::reserve(qsizetype rows)
{
    // Capped at INT_MAX because endRow() accepts no more rows than that.
    m_rows.reserve(m_rows.size() + size_t(qMin<qsizetype>(rows, INT_MAX)));
    m_pending.reserve(m_pending.size() + size_t(qMin<qsizetype>(rows, INT_MAX)));
}

int EngineListModel::keepBytes(const QByteArray &bytes, bool utf8)
{
    // The same bytes kept again are the same entry.
    for (qsizetype i = 0; i < m_kept.size(); ++i) {
        // Compares addresses, not contents: copies that still share one buffer match, while equal
        // text in another buffer gets its own entry.
        if (m_kept[i].bytes.constData() == bytes.constData() && m_kept[i].utf8 == utf8)
            return int(i);
    }
    // A row stores the buffer number in one byte, so 256 entries are the limit. Callers must
    // handle the -1.
    if (m_kept.size() > UCHAR_MAX)
        return -1;
    m_kept.append(Kept {bytes, utf8});
    return int(m_kept.size() - 1);
}

// Starts from eight empty spans in the own text. m_fieldsAdded is 0 or more while a row is open
// and -1 once it is closed.
void EngineListModel::beginRow()
{
    m_building = Row();
    m_fieldsAdded = 0;
    m_dropRow = false;
}

void EngineListModel::addField(QStringView text)
{
    Q_ASSERT(m_fieldsAdded >= 0 && m_fieldsAdded < kFields);
    QByteArray &own = m_kept[0].bytes;
    const qsizetype at = own.size();
    own.append(TextCodec::encode(text));
    Span &span = m_building.spans[size_t(m_fieldsAdded)];
    m_building.kept[size_t(m_fieldsAdded)] = 0;
    // Counted before the size test, so later fields keep their columns even when this one does not
    // fit.
    ++m_fieldsAdded;
    // Text that would push the buffer past the limit is taken back, and the whole row is given up:
    // endRow() then refuses it.
    if (own.size() > kPlaceLimit) {
        own.truncate(at);
        m_dropRow = true;
        return;
    }
    span = Span {quint32(at), quint32(own.size() - at)};
}

// The bytes must lie inside the buffer of that number, for only their place is stored. A field of
// 5 bytes starting at 12 becomes the span 12, 5, and nothing is copied.
void EngineListModel::addField(int kept, QByteArrayView bytes)
{
    Q_ASSERT(m_fieldsAdded >= 0 && m_fieldsAdded < kFields);
    // An empty view may point nowhere, so it must not reach the subtraction below.
    if (bytes.isEmpty()) {
        m_building.kept[size_t(m_fieldsAdded++)] = 0;
        return;
    }
    // There is no buffer to point into, for example after keepBytes() returned -1, so the text is
    // copied into the own buffer.
    if (kept <= 0 || kept >= m_kept.size()) {
        addField(QStringView(decoded(bytes, true)));
        return;
    }
    const qsizetype at = bytes.data() - m_kept[kept].bytes.constData();
    Q_ASSERT(at >= 0 && at + bytes.size() <= m_kept[kept].bytes.size());
    // The field ends beyond what four bytes can address and is copied instead.
    if (at + bytes.size() > kPlaceLimit) {
        addField(QStringView(decoded(bytes, m_kept[kept].utf8)));
        return;
    }
    m_building.spans[size_t(m_fieldsAdded)] = Span {quint32(at), quint32(bytes.size())};
    m_building.kept[size_t(m_fieldsAdded)] = quint8(kept);
    ++m_fieldsAdded;
}

// Closes the row and queues it with its hash. True means only that the row was stored; whether its
// name is new is settled in insertEndedRows().
bool EngineListModel::endRow()
{
    Q_ASSERT(m_fieldsAdded >= 0);
    m_fieldsAdded = -1;
    if (m_dropRow || m_rows.size() >= size_t(INT_MAX))
        return false;
    // Missing fields are empty; an empty span of the own text is as good as any.
    m_building.nextSameHash = -1;
    m_rows.push_back(m_building);
    m_pending.emplace_back(nameHash(m_building), qint32(m_rows.size() - 1));
    return true;
}

int EngineListModel::insertEndedRows()
{
    if (!m_pending.empty())
        resolveEnded();
    const qsizetype ended = qsizetype(m_rows.size());
    // If every waiting row was a repeat, there is nothing to announce and no signal is sent.
    if (ended == m_shown)
        return 0;
    beginInsertRows(QModelIndex(), int(m_shown), int(ended - 1));
    const int added = int(ended - m_shown);
    // Set between the two calls, as Qt expects the row count to change there. With 3 rows shown
    // and 5 stored, rows 3 to 4 are announced and 2 is returned.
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
    // Gives false for a name already listed. It relies on no earlier ended row waiting, which
    // would raise the count.
    return insertEndedRows() == 1;
}

int EngineListModel::appendRecords(const QVector<EngineRecord> &records)
{
    reserve(records.size());
    for (const EngineRecord &record : records) {
        beginRow();
        for (int c = 0; c < EngineRecord::kFieldCount; ++c)
            addField(record.field(c));
        endRow();
    }
    return insertEndedRows();
}

// Copies rows without copying their text: both lists then share the buffers, the source's own text
// included. If either list changes its own text later, that buffer detaches and the other list's
// spans stay valid.
int EngineListModel::appendRowsOf(const EngineListModel &source, const QList<int> &sourceRows)
{
    // Where each of the source's texts stands in this list.
    std::array<int, UCHAR_MAX + 1> kept;
    for (qsizetype k = 0; k < source.m_kept.size(); ++k) {
        kept[size_t(k)] = keepBytes(source.m_kept[k].bytes, source.m_kept[k].utf8);
        if (kept[size_t(k)] < 0) {
            // No number is left for one of the buffers, so the rows are added as decoded records,
            // whose text goes into the own buffer.
            QVector<EngineRecord> records;
            for (int row : sourceRows)
                records.append(source.record(row));
            return appendRecords(records);
        }
    }
    reserve(sourceRows.size());
    for (int row : sourceRows) {
        Q_ASSERT(row >= 0 && row < source.m_shown);
        Row copy = source.m_rows[size_t(row)];
        // Only the buffer number changes, since the places inside a shared buffer are the same. If
        // the source's buffer 2 is number 4 here, a span 12, 5 stays 12, 5.
        for (quint8 &k : copy.kept)
            k = quint8(kept[k]);
        // The link is a row number of the source list and means nothing here.
        copy.nextSameHash = -1;
        m_rows.push_back(copy);
        m_pending.emplace_back(nameHash(copy), qint32(m_rows.size() - 1));
    }
    return insertEndedRows();
}

// Rewrites the own text with just the bytes that rows still use. Spans at 0 to 3 and 10 to 12 end
// up at 0 and 4. Shared buffers are left alone.
void EngineListModel::compactOwnText()
{
    QByteArray kept;
    kept.reserve(m_kept[0].bytes.size() - m_ownUnused);
    for (Row &row : m_rows) {
        for (int c = 0; c < kFields; ++c) {
            if (row.kept[size_t(c)] != 0)
                continue;
            // Fetched before start is changed, because bytesOf() reads it; the old buffer has to
            // stay in place until the last row is done.
            const QByteArrayView bytes = bytesOf(row, c);
            row.spans[size_t(c)].start = quint32(kept.size());
            kept.append(bytes);
        }
    }
    m_kept[0].bytes = std::move(kept);
    m_ownUnused = 0;
}

bool EngineListModel::removeRows(int row, int count, const QModelIndex &parent)
{
    // A range that does not fit entirely is refused before any signal is sent.
    if (parent.isValid() || row < 0 || count <= 0 || row + count > m_shown)
        return false;
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    for (qsizetype r = row; r < row + count; ++r) {
        for (int c = 0; c < kFields; ++c) {
            if (m_rows[size_t(r)].kept[size_t(c)] == 0)
                m_ownUnused += m_rows[size_t(r)].spans[size_t(c)].length;
        }
    }
    m_rows.erase(m_rows.begin() + row, m_rows.begin() + row + count);
    m_shown -= count;
    // Compacted once half the own text belongs to no row.
    if (m_ownUnused > m_kept[0].bytes.size() / 2)
        compactOwnText();
    // Done before endRemoveRows(), so that whoever reacts to the signal finds names at their new
    // rows.
    rebuildIndex();
    endRemoveRows();
    return true;
}

void EngineListModel::clear()
{
    if (m_rows.empty() && m_kept.size() == 1 && m_kept[0].bytes.isEmpty())
        return;
    // Rows that were never shown can go without a signal, so a reset is announced only when a view
    // had something to lose.
    const bool shown = m_shown > 0;
    if (shown)
        beginResetModel();
    // Back to the single empty own text. Fresh containers are assigned here and below, which also
    // gives back their memory.
    m_kept = QList<Kept>(1);
    m_ownUnused = 0;
    m_rows = {};
    m_firstOfHash = {};
    m_sorted = {};
    m_pending = {};
    m_shown = 0;
    // A row still being built is abandoned; the next one has to start with beginRow().
    m_fieldsAdded = -1;
    for (auto &column : m_madeFields)
        column = {};
    if (shown)
        endResetModel();
}
