#include "catalogue/EngineCatalogue.h"

#include "core/FieldReader.h"
#include "core/ProfileFile.h"
#include "core/TextCodec.h"

#include <QFile>
#include <QFileInfo>

#include <cctype>
#include <cstring>

namespace {

const QString kAdultWebType = QStringLiteral("Adult Only Site");
const QString kFreeForAllSection = QStringLiteral("Free For All Links");
const QString kOtherKey = QStringLiteral("Other");
constexpr QByteArrayView kEndRecord("END");
constexpr QByteArrayView kBom("\xEF\xBB\xBF", 3);

// True when a byte is not ASCII; eight bytes at a time, as most data files are ASCII throughout.
bool hasHighBytes(QByteArrayView bytes)
{
    constexpr quint64 kHighBits = 0x8080808080808080ull;
    const char *p = bytes.data();
    qsizetype left = bytes.size();
    for (; left >= 8; p += 8, left -= 8) {
        quint64 word;
        std::memcpy(&word, p, 8);
        if (word & kHighBits)
            return true;
    }
    for (; left > 0; ++p, --left) {
        if (static_cast<unsigned char>(*p) >= 0x80)
            return true;
    }
    return false;
}

} // namespace

EngineCatalogue::EngineCatalogue(QObject *parent)
    : QObject(parent)
    , m_list(headers())
{ }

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

    QFile file(engineFile);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    file.close();
    // The fields are cut from the bytes and each decoded straight into the list: the file is
    // never held decoded as a whole, nor as a string per field.
    const bool utf8 = !hasHighBytes(bytes) || TextCodec::isUtf8(bytes);
    QByteArrayView text(bytes);
    if (utf8 && text.startsWith(kBom))
        text = text.sliced(kBom.size());
    FieldScanner<QByteArrayView> reader(text);
    // Nothing but blanks and line ends holds no record at all: as good as empty.
    if (reader.atEnd())
        return false;

    m_requestData.emplace(requestDataFile);
    m_freeForAllKnown = false;
    // Room for every field and its length, and for a row every few bytes; what stays unused is
    // never touched.
    m_list.model()->reserve(text.size() + text.size() / 4 + 64, text.size() / 8 + 16);

    bool complete = true;
    Fields fields;
    while (!reader.atEnd()) {
        for (QByteArrayView &field : fields) {
            qsizetype begin = 0;
            qsizetype length = 0;
            if (!reader.next(begin, length)) {
                complete = false;
                break;
            }
            field = text.sliced(begin, length);
        }
        if (!complete || fields[0] == kEndRecord)
            break;
        addNewEngines(fields, utf8, sCategory);
    }
    // The file's bytes go before the rows are shown, which costs the views memory of their own.
    bytes = QByteArray();
    // One insertion for the whole load.
    m_list.model()->insertEndedRows();
    m_requestData.reset();
    if (!complete)
        return false;
    m_catalogueCount = m_list.count();
    Q_EMIT catalogueCountChanged(m_catalogueCount);
    return true;
}

void EngineCatalogue::addNewEngines(const Fields &fields, bool utf8, const QString &sCategory)
{
    if (fields[0].isEmpty() || fields[4].isEmpty() || fields[6].isEmpty())
        return;
    // Upper-cased, only "Y" and "F" mean anything, and only "y" and "f" turn into them.
    const QByteArrayView catType = fields[3];
    const char kind =
        catType.size() == 1 ? char(std::toupper(static_cast<unsigned char>(catType[0]))) : 0;
    QString category;
    if (kind == 'Y') {
        const QString name =
            utf8 ? TextCodec::decodeUtf8Exact(fields[0]) : TextCodec::decodeWindows1252(fields[0]);
        if (m_catalogueWebType == kAdultWebType) {
            // For an adult site an engine is listed only when it names this very category.
            category = m_requestData->read(name, sCategory);
            if (category.isEmpty())
                return;
        } else {
            category = getCategory(*m_requestData, name, sCategory);
        }
    } else if (kind == 'F') {
        // Every such engine shares one section, so one look-up serves the whole load.
        if (!m_freeForAllKnown) {
            m_freeForAllCategory = getCategory(*m_requestData, kFreeForAllSection, sCategory);
            m_freeForAllKnown = true;
        }
        category = m_freeForAllCategory;
    }
    // The model keeps the first record of a name.
    EngineListModel &model = *m_list.model();
    model.beginRow();
    for (const QByteArrayView field : fields)
        model.addField(field, utf8);
    model.addField(category);
    model.endRow();
}

QString EngineCatalogue::getCategory(const QString &requestDataFile, const QString &sEngineName,
                                     const QString &sCategory)
{
    return getCategory(ProfileSnapshot(requestDataFile), sEngineName, sCategory);
}

QString EngineCatalogue::getCategory(const ProfileSnapshot &requestData, const QString &sEngineName,
                                     const QString &sCategory)
{
    QString value = requestData.read(sEngineName, sCategory);
    if (value.isEmpty())
        value = requestData.read(sEngineName, kOtherKey);
    return value;
}
