#pragma once

#include <QString>

// One engine of the catalogue or the selection: seven fields from the engine data file and
// the engine's own value for the site's category.
struct EngineRecord {
    QString EngineName;
    QString Country;
    QString Type;
    QString CatType;
    QString Method;
    QString Action;
    QString EngineData;
    QString Category;

    static constexpr int kFieldCount = 8;

    // Field by column: 0 EngineName, 1 Country, ... 7 Category.
    const QString &field(int column) const;
    QString &field(int column);

    bool operator==(const EngineRecord &) const = default;
};
