#pragma once

#include <QtGlobal>

#include <vector>

// A name's hash to the first of the entries with that hash (entries of one hash chain among
// themselves), for tables that a load of a million names fills one by one. One flat array of
// slots probed in a row: it costs a fraction of a general hash table's insert, which the
// catalogue's honest bench showed as a quarter of its load.
class HashIndex
{
public:
    // Room for this many hashes without growing.
    void reserve(qsizetype count);
    void clear() { *this = HashIndex(); }

    // The entry stored for the hash, -1 when there is none.
    qint32 value(quint32 hash) const;
    // The entry stored for the hash, made -1 when there was none, to be set by the caller.
    qint32 &slot(quint32 hash);

private:
    struct Slot {
        quint32 hash = 0;
        qint32 entry = -1; // -1: a free slot
    };
    size_t place(quint32 hash) const;
    void grow(size_t slots);

    std::vector<Slot> m_slots;
    qsizetype m_used = 0;
};
