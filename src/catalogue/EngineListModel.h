#pragma once

#include "catalogue/EngineRecord.h"

#include <QAbstractTableModel>
#include <QByteArrayView>
#include <QStringList>
#include <QStringView>
#include <QVector>

#include <array>
#include <vector>

// The rows of one engine list in the order they were added, one column per record field.
// Rows are keyed by EngineName, compared without letter case: a name stands at most once.
// All rows are kept in one block of text, each a header of its fields' lengths and then their
// text, so a list of a million engines costs little more than their text; a record is made when
// one is asked for.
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

    // Rows built in place by a loader, field by field in column order, without a record each:
    // a row ended with a name already there is dropped; the rows ended since the last
    // insertion are shown by insertEndedRows(), in one insertion.
    void reserve(qsizetype characters, qsizetype rows);
    void beginRow();
    void addField(QStringView text);
    // A field from a file's bytes, decoded as UTF-8 or as Windows-1252.
    void addField(QByteArrayView bytes, bool utf8);
    bool endRow();
    int insertEndedRows();

    static QString foldName(const QString &engineName);

private:
    // The place of a field's text in m_text, for the row that begins at start or for a row.
    QStringView fieldAt(qsizetype start, int column) const;
    QStringView fieldView(qsizetype row, int column) const;
    qsizetype rowEnd(qsizetype start) const;
    // The field's text as a string, shared with the records made before where it is the same:
    // countries, types and methods repeat from row to row.
    QString madeField(int column, QStringView text) const;
    // Puts the lengths of the row being built in front of its fields.
    void writeHeader();
    // The slot of the table that holds this name's row, or the empty slot where it would go.
    size_t slotOf(QStringView name, size_t hash) const;
    void addToTable(qsizetype row, size_t hash);
    void rebuildTable();

    QStringList m_headers;
    QString m_text; // every row's fields, each behind its length
    // Where each row begins in m_text, ended rows included. Four bytes a row, as a list of tiny
    // records costs little more than their text: a list stops taking rows at 4 G characters.
    std::vector<quint32> m_starts;
    qsizetype m_shown = 0; // rows the model has reported
    qsizetype m_rowBegin = -1; // the row being built
    int m_fieldsAdded = 0;
    std::array<qsizetype, EngineRecord::kFieldCount> m_lengths = {};
    // Open addressing over the rows' folded names: row + 1, 0 for an empty slot.
    std::vector<quint32> m_table;
    qsizetype m_unused = 0; // text of removed rows, until it is compacted
    // Per column the last two field strings record() made, handed out again when they match.
    mutable std::array<std::array<QString, 2>, EngineRecord::kFieldCount> m_madeFields;
};
