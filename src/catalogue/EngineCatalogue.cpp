#include "catalogue/EngineCatalogue.h"

#include "core/FieldReader.h"
#include "core/ProfileFile.h"
#include "core/TextCodec.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QString kAdultWebType = QStringLiteral("Adult Only Site");
const QString kFreeForAllSection = QStringLiteral("Free For All Links");
const QString kOtherKey = QStringLiteral("Other");
const QString kEndRecord = QStringLiteral("END");

} // namespace

EngineCatalogue::EngineCatalogue(QObject *parent)
    : QObject(parent)
    , m_list(headers())
{
}

QStringList EngineCatalogue::headers()
{
    return {QStringLiteral("All Engines"), QStringLiteral("Country"), QStringLiteral("Type"),
            QStringLiteral("CatType"),     QStringLiteral("Method"),  QStringLiteral("Action"),
            QStringLiteral("Engine Data"), QStringLiteral("Category")};
}

bool EngineCatalogue::loadEngines(const QString &engineFile, const QString &requestDataFile,
                                  const QString &sCategory, const QString &webType)
{
    if (!QFileInfo::exists(engineFile))
        return false;
    m_list.clear();
    m_catalogueWebType = webType;

    const auto text = TextCodec::readTextFile(engineFile);
    if (!text)
        return false;
    FieldReader reader(*text);
    // Nothing but blanks and line ends holds no record at all: as good as empty.
    if (reader.atEnd())
        return false;

    m_requestData.emplace(requestDataFile);
    m_pending.clear();
    m_pending.reserve(text->size() / 128 + 16);
    m_freeForAllKnown = false;

    bool complete = true;
    Fields fields;
    while (!reader.atEnd()) {
        for (QString &field : fields) {
            auto value = reader.next();
            if (!value) {
                complete = false;
                break;
            }
            field = std::move(*value);
        }
        if (!complete || fields[0] == kEndRecord)
            break;
        addNewEngines(fields, sCategory);
    }
    flushPending();
    m_requestData.reset();
    if (!complete)
        return false;
    m_catalogueCount = m_list.count();
    Q_EMIT catalogueCountChanged(m_catalogueCount);
    return true;
}

void EngineCatalogue::addNewEngines(Fields &fields, const QString &sCategory)
{
    QString &name = fields[0];
    if (name.isEmpty() || fields[4].isEmpty() || fields[6].isEmpty())
        return;
    // Upper-cased, only "Y" and "F" mean anything, and only "y" and "f" turn into them.
    const QString &catType = fields[3];
    const char16_t kind = catType.size() == 1 ? catType.front().toUpper().unicode() : 0;
    QString category;
    if (kind == u'Y') {
        if (m_catalogueWebType == kAdultWebType) {
            // For an adult site an engine is listed only when it names this very category.
            category = m_requestData->read(name, sCategory);
            if (category.isEmpty())
                return;
        } else {
            category = getCategory(*m_requestData, name, sCategory);
        }
    } else if (kind == u'F') {
        // Every such engine shares one section, so one look-up serves the whole load.
        if (!m_freeForAllKnown) {
            m_freeForAllCategory = getCategory(*m_requestData, kFreeForAllSection, sCategory);
            m_freeForAllKnown = true;
        }
        category = m_freeForAllCategory;
    }
    m_pending.append(EngineRecord{std::move(name), std::move(fields[1]), std::move(fields[2]),
                                  std::move(fields[3]), std::move(fields[4]),
                                  std::move(fields[5]), std::move(fields[6]),
                                  std::move(category)});
}

void EngineCatalogue::flushPending()
{
    // One insertion for the whole load; the model keeps the first record of a name.
    m_list.appendRecords(std::move(m_pending));
    m_pending = {};
}

QString EngineCatalogue::getCategory(const QString &requestDataFile, const QString &sEngineName,
                                     const QString &sCategory)
{
    return getCategory(ProfileSnapshot(requestDataFile), sEngineName, sCategory);
}

QString EngineCatalogue::getCategory(const ProfileSnapshot &requestData,
                                     const QString &sEngineName, const QString &sCategory)
{
    QString value = requestData.read(sEngineName, sCategory);
    if (value.isEmpty())
        value = requestData.read(sEngineName, kOtherKey);
    return value;
}
