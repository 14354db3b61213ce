#pragma once

#include "catalogue/EngineRecord.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QStringView>
#include <QVector>

#include <array>
#include <vector>

// The rows of one engine list in the order they were added, one column per record field.
// Rows are keyed by EngineName, compared without letter case: a name stands at most once.
// A row keeps where its fields lie in the bytes they came from (the data files of a load, or
// the list's own UTF-8 text for records added one by one); a field becomes a string only when
// a view, a sort or a run asks for it.
class EngineListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // headers: the eight column captions.
    explicit EngineListModel(const QStringList &headers, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;

    bool contains(const QString &engineName) const { return rowOf(engineName) >= 0; }
    // The row of the name, letter case aside; -1 when there is none.
    int rowOf(const QString &engineName) const;
    EngineRecord record(int row) const;
    QString field(int row, int column) const;
    QVector<EngineRecord> records() const;

    // Adds the row at the end; false, adding nothing, when the name is already there.
    bool append(const EngineRecord &record);
    // Adds the records whose names are new, in their order, in one insertion; the first of
    // a name wins. Returns how many were added.
    int appendRecords(const QVector<EngineRecord> &records);
    void clear();
    // Adds these rows of another list as appendRecords() would, sharing the bytes they point
    // into instead of making a record of each.
    int appendRowsOf(const EngineListModel &source, const QList<int> &sourceRows);

    // Rows built in place by a loader, field by field in column order, without a record each:
    // a row ended with a name already there is dropped; the rows ended since the last
    // insertion are shown by insertEndedRows(), in one insertion.
    void reserve(qsizetype rows);
    // Bytes that rows may point into, kept with the list until clear(), decoded as UTF-8 or
    // as Windows-1252. Returns the number addField() takes.
    int keepBytes(const QByteArray &bytes, bool utf8);
    void beginRow();
    void addField(QStringView text);
    // A field that lies in kept bytes.
    void addField(int kept, QByteArrayView bytes);
    bool endRow();
    int insertEndedRows();

private:
    struct Span {
        quint32 start = 0;
        quint32 length = 0;
    };
    struct Row {
        std::array<Span, EngineRecord::kFieldCount> spans;
        std::array<quint8, EngineRecord::kFieldCount> kept = {};
        qint32 nextSameHash = -1; // another row whose name has the same hash
    };
    struct Kept {
        QByteArray bytes;
        bool utf8 = true;
    };

    QByteArrayView bytesOf(const Row &row, int column) const;
    QString text(const Row &row, int column) const;
    // The name's hash and, letter case aside, whether a row holds this name.
    quint32 nameHash(const Row &row) const;
    bool sameName(const Row &a, const Row &b) const;
    bool sameName(const Row &row, QStringView name) const;
    // The field's text as a string, shared with the records made before where it is the same:
    // countries, types and methods repeat from row to row.
    QString madeField(const Row &row, int column) const;
    // The row holding the name of this row, letter case aside; -1 when there is none.
    qint32 rowNamed(quint32 hash, const Row &row) const;
    // Enters the row in the table of rows added one by one.
    void enterLater(qsizetype row, quint32 hash);
    // Drops the ended rows whose names stand before them and enters the others.
    void resolveEnded();
    void rebuildIndex();
    void compactOwnText();

    QStringList m_headers;
    // Entry 0 is the list's own text, UTF-8; the others are kept bytes.
    QList<Kept> m_kept;
    qsizetype m_ownUnused = 0; // own text of removed rows, until it is compacted
    std::vector<Row> m_rows; // ended rows included
    qsizetype m_shown = 0; // rows the model has reported
    Row m_building;
    int m_fieldsAdded = -1; // -1: no row is being built
    bool m_dropRow = false; // a field of the row did not fit
    // Folded name's hash and row, sorted: the rows of whole loads, entered in one sort
    // rather than one random probe each.
    std::vector<std::pair<quint32, qint32>> m_sorted;
    QHash<quint32, qint32> m_firstOfHash; // rows added in small batches: hash to 1 + first row
    std::vector<std::pair<quint32, qint32>> m_pending; // ended rows not yet entered
    // Per column the last two field strings record() made, with their bytes, handed out again
    // when they match.
    struct Made {
        QByteArray bytes;
        bool utf8 = true;
        QString text;
    };
    mutable std::array<std::array<Made, 2>, EngineRecord::kFieldCount> m_madeFields;
};
