/*
 * Maps a column number to the record member it stands for; the const overload borrows the switch
 * of the other, so the column order is written once.
 */
#include "catalogue/EngineRecord.h"

#include <QtGlobal>

const QString &EngineRecord::field(int column) const
{
    return const_cast<EngineRecord *>(this)->field(column);
}

QString &EngineRecord::field(int column)
{
    switch (column) {
    case 0:
        return EngineName;
    case 1:
        return Country;
    case 2:
        return Type;
    case 3:
        return CatType;
    case 4:
        return Method;
    case 5:
        return Action;
    case 6:
        return EngineData;
    default:
        Q_ASSERT(column == 7);
        return Category;
    }
}
