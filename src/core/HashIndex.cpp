#include "core/HashIndex.h"

namespace {

// The hashes are spread already; this mixes their low bits, which pick the slot.
size_t spread(quint32 hash)
{
    return size_t(hash) * 0x9E3779B97F4A7C15ull >> 32;
}

} // namespace

void HashIndex::reserve(qsizetype count)
{
    // At most half full, so that a probe passes few slots.
    size_t slots = 16;
    while (slots < size_t(count) * 2)
        slots *= 2;
    if (slots > m_slots.size())
        grow(slots);
}

size_t HashIndex::place(quint32 hash) const
{
    const size_t mask = m_slots.size() - 1;
    size_t at = spread(hash) & mask;
    while (m_slots[at].entry >= 0 && m_slots[at].hash != hash)
        at = (at + 1) & mask;
    return at;
}

qint32 HashIndex::value(quint32 hash) const
{
    return m_slots.empty() ? -1 : m_slots[place(hash)].entry;
}

qint32 &HashIndex::slot(quint32 hash)
{
    if (size_t(m_used + 1) * 2 > m_slots.size())
        grow(m_slots.empty() ? 16 : m_slots.size() * 2);
    Slot &s = m_slots[place(hash)];
    if (s.entry < 0) {
        s.hash = hash;
        ++m_used;
    }
    return s.entry;
}

void HashIndex::grow(size_t slots)
{
    std::vector<Slot> old;
    old.swap(m_slots);
    m_slots.assign(slots, Slot());
    for (const Slot &s : old) {
        if (s.entry >= 0)
            m_slots[place(s.hash)] = s;
    }
}
