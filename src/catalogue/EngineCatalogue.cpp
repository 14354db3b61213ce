/*
 * Reads the engine data file in one pass and turns each record that suits the web type and
 * category into a row of the list's model. loadEngines() splits the text into records of seven
 * fields, addNewEngines() decides whether a record is listed, and categoryOf() finds the value for
 * the eighth column in the request data. One Load object carries the kept buffers, the prepared
 * keys and the shared look-ups from record to record. Rows stay hidden until the load ends, so
 * views see one insertion.
 */
#include "catalogue/EngineCatalogue.h"

#include "core/FieldReader.h"
#include "core/FoldedName.h"
#include "core/ParsedProfile.h"
#include "core/ProfileFile.h"
#include "core/ProfileGrammar.h"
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

} // namespace

EngineCatalogue::EngineCatalogue(QObject *parent)
    : QObject(parent)
    , m_list(headers())
{ }

QStringList EngineCatalogue::headers()
{
    // The order is the column order: the first seven names stand for a record's fields in file
    // order, the eighth for the category looked up at load. The model asserts that there are as
    // many headers as record fields.
    return {QStringLiteral("All Engines"), QStringLiteral("Country"), QStringLiteral("Type"),
            QStringLiteral("CatType"),     QStringLiteral("Method"),  QStringLiteral("Action"),
            QStringLiteral("Engine Data"), QStringLiteral("Category")};
}

bool EngineCatalogue::loadEngines(const QString &engineFile, const QString &requestDataFile,
                                  const QString &sCategory, const QString &webType)
{
    // Tested before the list is cleared, so a missing file leaves the old rows standing.
    if (!QFileInfo::exists(engineFile))
        return false;
    m_list.clear();
    // Set before the file is read, so it changes even when the load fails further down; the count
    // does not.
    m_catalogueWebType = webType;

    QFile file(engineFile);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    file.close();
    // The rows keep the file's bytes and where their fields lie in them; nothing is decoded
    // until it is shown or run.
    const bool utf8 = !FoldedName::isAscii(bytes) ? TextCodec::isUtf8(bytes) : true;
    QByteArrayView text(bytes);
    // The mark is skipped in the view alone. Left in, it would become part of the first engine's
    // name.
    if (utf8 && text.startsWith(kBom))
        text = text.sliced(kBom.size());
    FieldScanner<QByteArrayView> reader(text);
    // Nothing but blanks and line ends holds no record at all: as good as empty.
    if (reader.atEnd())
        return false;

    EngineListModel &model = *m_list.model();
    Load load;
    // The model shares this buffer, and the field views point into it. addField() gets a field's
    // place by subtracting the two addresses, so bytes must not be modified from here on: that
    // would detach it from the kept copy.
    load.engineBytes = model.keepBytes(bytes, utf8);
    load.engineUtf8 = utf8;
    load.requestData.emplace(requestDataFile);
    if (const ParsedProfile *file = load.requestData->file())
        load.requestBytes = model.keepBytes(file->bytes(), file->isUtf8());
    load.category = sCategory;
    load.wantedCategory = ProfileGrammar::wanted(sCategory);
    load.wantedOther = ProfileGrammar::wanted(kOtherKey);
    load.adult = webType == kAdultWebType;
    // Room for a row a line.
    qsizetype lines = 1;
    // Each line end adds one to the starting 1, so "a\nb\n" gives 3. A spare row does no harm, as
    // the number only sizes the reservation.
    for (const char *at = text.data(), *end = at + text.size();
         at != end && (at = static_cast<const char *>(std::memchr(at, '\n', end - at))); ++at)
        ++lines;
    model.reserve(lines);

    bool complete = true;
    Fields fields;
    while (!reader.atEnd()) {
        for (QByteArrayView &field : fields) {
            qsizetype begin = 0;
            qsizetype length = 0;
            // Data that runs out between records ends the outer loop with complete still true;
            // running out inside one lands here.
            if (!reader.next(begin, length)) {
                complete = false;
                break;
            }
            field = text.sliced(begin, length);
        }
        // The end mark is looked at after seven fields have been read, so it has to open a full
        // record. Whatever follows it is ignored.
        if (!complete || fields[0] == kEndRecord)
            break;
        addNewEngines(fields, load);
    }
    // One insertion for the whole load.
    model.insertEndedRows();
    if (!complete)
        return false;
    // Taken after the insertion, when repeated names are gone, so it can be lower than the number
    // of records read.
    m_catalogueCount = m_list.count();
    Q_EMIT catalogueCountChanged(m_catalogueCount);
    return true;
}

void EngineCatalogue::addNewEngines(const Fields &fields, Load &load)
{
    // Name, Method and Engine Data are required. The test comes before beginRow(), so a refused
    // record leaves nothing half built.
    if (fields[0].isEmpty() || fields[4].isEmpty() || fields[6].isEmpty())
        return;
    // Upper-cased, only "Y" and "F" mean anything, and only "y" and "f" turn into them.
    const QByteArrayView catType = fields[3];
    // The cast keeps bytes above 127 within the range toupper() accepts. An empty or longer
    // CatType gives 0, and the engine is then listed with an empty category.
    const char kind =
        catType.size() == 1 ? char(std::toupper(static_cast<unsigned char>(catType[0]))) : 0;
    ParsedProfile::Value category;
    if (kind == 'Y') {
        category = categoryOf(fields[0], load);
        // For an adult site an engine is listed only when it names this very category.
        if (load.adult && category.bytes.isEmpty() && category.text.isEmpty())
            return;
    } else if (kind == 'F') {
        // Every such engine shares one section, so one look-up serves the whole load.
        if (!load.freeForAllKnown) {
            load.freeForAll = getCategory(*load.requestData, kFreeForAllSection, load.category);
            load.freeForAllKnown = true;
        }
        category.text = load.freeForAll;
        category.isText = true;
    }
    EngineListModel &model = *m_list.model();
    model.beginRow();
    for (const QByteArrayView field : fields)
        model.addField(load.engineBytes, field);
    // A decoded value has to be written into the model's own text. A value still lying in the
    // request-data bytes is only pointed at.
    if (category.isText)
        model.addField(category.text);
    else
        model.addField(load.requestBytes, category.bytes);
    // The model keeps the first record of a name.
    model.endRow();
}

// Names in plain ASCII are looked up as bytes with the keys prepared for the load; others must
// first be decoded in the engine file's own code. Without a request-data file the value is empty,
// which drops a "Y" engine for an adult site and lists it without a category otherwise.
ParsedProfile::Value EngineCatalogue::categoryOf(QByteArrayView name, Load &load) const
{
    ParsedProfile::Value value;
    const ParsedProfile *file = load.requestData->file();
    if (!file)
        return value;
    if (!FoldedName::isAscii(name)) {
        const QString text =
            load.engineUtf8 ? TextCodec::decodeUtf8Exact(name) : TextCodec::decodeWindows1252(name);
        value.text = load.adult ? load.requestData->read(text, load.category)
                                : getCategory(*load.requestData, text, load.category);
        value.isText = true;
        return value;
    }
    value = file->readAscii(name, load.wantedCategory, load.cursor);
    if (load.adult || !value.bytes.isEmpty() || !value.text.isEmpty())
        return value;
    // The second look-up starts one place back, because the cursor names the section expected
    // next. It moves a copy, so load.cursor stays where the first look-up left it for the next
    // engine.
    qsizetype again = load.cursor - 1;
    return file->readAscii(name, load.wantedOther, again);
}

QString EngineCatalogue::getCategory(const QString &requestDataFile, const QString &sEngineName,
                                     const QString &sCategory)
{
    // Makes a snapshot for this one call; a caller with many names should hold one and use the
    // other overload.
    return getCategory(ProfileSnapshot(requestDataFile), sEngineName, sCategory);
}

QString EngineCatalogue::getCategory(const ProfileSnapshot &requestData, const QString &sEngineName,
                                     const QString &sCategory)
{
    QString value = requestData.read(sEngineName, sCategory);
    // An empty value counts as none, so it too gives way to "Other".
    if (value.isEmpty())
        value = requestData.read(sEngineName, kOtherKey);
    return value;
}
