#pragma once

#include "catalogue/EngineList.h"
#include "core/ParsedProfile.h"
#include "core/ProfileFile.h"

#include <QByteArrayView>
#include <QObject>
#include <QString>

#include <array>
#include <optional>

// The engine catalogue: the engines of the engine data file that suit the site's web type
// and category, with the count and the web type of the last load.
class EngineCatalogue : public QObject
{
    Q_OBJECT
public:
    explicit EngineCatalogue(QObject *parent = nullptr);

    static QStringList headers();

    EngineList &list() { return m_list; }
    const EngineList &list() const { return m_list; }

    // The web type text at the last load; the record rules test it.
    const QString &catalogueWebType() const { return m_catalogueWebType; }
    // Rows after the last successful load, 0 before the first.
    int catalogueCount() const { return m_catalogueCount; }
    // The text of lblTotalEngines.
    QString totalEnginesText() const { return QString::number(m_catalogueCount); }

    // Empties and refills the catalogue from engineFile; engine category values come from
    // requestDataFile. False when the file is missing (nothing changes), empty, or ends
    // inside a record (the rows read before stay; the count is kept).
    bool loadEngines(const QString &engineFile, const QString &requestDataFile,
                     const QString &sCategory, const QString &webType);

    // The value of key sCategory in section sEngineName, else of key "Other", else empty.
    static QString getCategory(const QString &requestDataFile, const QString &sEngineName,
                               const QString &sCategory);
    static QString getCategory(const ProfileSnapshot &requestData, const QString &sEngineName,
                               const QString &sCategory);

Q_SIGNALS:
    void catalogueCountChanged(int count);

private:
    // The seven fields of a record as they stand in the file's bytes.
    using Fields = std::array<QByteArrayView, 7>;

    // What one load reads from and decides once.
    struct Load {
        int engineBytes = -1; // the engine file's bytes as the list keeps them
        bool engineUtf8 = true;
        int requestBytes = -1; // the request-data file's bytes as the list keeps them
        // One look at the request-data file serves the whole load.
        std::optional<ProfileSnapshot> requestData;
        qsizetype cursor = 0; // the request-data section expected next
        QString category;
        QString wantedCategory;
        QString wantedOther;
        bool adult = false;
        bool freeForAllKnown = false;
        QString freeForAll;
    };

    // The record rules; a record that passes becomes a row, shown when the load ends.
    void addNewEngines(const Fields &fields, Load &load);
    // The engine's category value, as getCategory() gives it (for an adult site the value of
    // the category alone).
    ParsedProfile::Value categoryOf(QByteArrayView name, Load &load) const;

    EngineList m_list;
    QString m_catalogueWebType;
    int m_catalogueCount = 0;
};
