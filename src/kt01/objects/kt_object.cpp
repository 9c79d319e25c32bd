/*
 * Holds the state common to model objects and reports changes to listeners. Setters store a value
 * and notify, but only those that go through markModified() also move the modification time.
 * Seldom-used fields sit in a separate record: reads go through rareOrNone(), which creates
 * nothing, and writes through rare(), which makes the record when needed. Events climb the parent
 * chain, and populateFromJson() reads back the keys that toJson() writes.
 */
#include "kt01/objects/kt_object.h"

#include <QHash>

#include "kt01/time/time_collection.h"
#include "kt01/utils/console.h"

namespace kt {

KTObject::KTObject(QString name)
    : m_name(std::move(name))
    , m_lastModified(Timestamp::now())
{
}

const KTObject::Rare& KTObject::rareOrNone() const
{
    // One empty record serves every object that has none of its own, so getters can return
    // references without allocating.
    static const Rare kNone;
    return m_rare ? *m_rare : kNone;
}

KTObject::Rare& KTObject::rare()
{
    if (!m_rare)
        m_rare = std::make_unique<Rare>();
    return *m_rare;
}

void KTObject::markModified()
{
    m_lastModified = Timestamp::now();
    notifyListeners();
}

void KTObject::setName(const QString& name)
{
    // Trimming comes before the comparison, so setting " Bio " on an object named "Bio" changes
    // nothing and notifies nobody.
    const QString trimmed = name.trimmed();
    if (trimmed == m_name)
        return;
    m_name = trimmed;
    notifyListeners();
}

void KTObject::setAlias(const std::optional<QString>& alias)
{
    // Without a record the current alias reads as absent, so clearing an alias that was never set
    // returns here and creates no record.
    if (alias == getAlias())
        return;
    rare().alias = alias;
    notifyListeners();
}

void KTObject::setTimeCollection(TimeCollection* collection)
{
    // Two nulls match, and so do two collections with one id; the stored pointer is then kept even
    // if the argument is another object.
    const bool same =
        (collection == m_timeCollection) || (collection && m_timeCollection && collection->id == m_timeCollection->id);
    if (same)
        return;
    m_timeCollection = collection;
    notifyListeners();
}

void KTObject::setDeleted()
{
    if (m_deleted)
        return;
    m_deleted = true;
    notifyListeners();
}

void KTObject::setLoading(bool loading)
{
    m_loading = loading;
    markModified();
}

void KTObject::setImported(bool imported)
{
    m_imported = imported;
    markModified();
}

void KTObject::setAdditional(const QString& additional)
{
    // Empty text needs no record unless one exists, where it must overwrite the old text. The
    // object is marked modified either way.
    if (m_rare || !additional.isEmpty())
        rare().additional = additional;
    markModified();
}

// The climb ends at the first object without a parent, so the chain must not loop. Ancestors
// receive the event unaltered, with its original type and object.
void KTObject::processKTObjectEvent(const KTObjectEvent& event)
{
    notifyListeners();
    if (KTObject* parent = getParentKTObject())
        parent->processKTObjectEvent(event);
}

void KTObject::processKTObjectEventString(const QString& word)
{
    static const QHash<QString, KTObjectEventType> types = {
        {QStringLiteral("create"), KTObjectEventType::create},
        {QStringLiteral("update"), KTObjectEventType::change},
        {QStringLiteral("change"), KTObjectEventType::change},
        {QStringLiteral("delete"), KTObjectEventType::del},
        {QStringLiteral("remove"), KTObjectEventType::del},
        {QStringLiteral("add"), KTObjectEventType::add},
    };
    const auto it = types.constFind(word.toLower());
    KTObjectEventType type = KTObjectEventType::change;
    if (it != types.constEnd()) {
        type = it.value();
    } else {
        Console::print(QStringLiteral("Warning: Unknown event type \"%1\" for %2. Treating as \"change\" event.")
                           .arg(word, className()));
    }
    processKTObjectEvent(KTObjectEvent{type, this});
}

void KTObject::releaseResources()
{
    if (m_rare)
        m_rare->importParameters.clear();
    dispose();
}

Json KTObject::importParametersJson() const
{
    Json params = Json::object();
    for (const auto& [key, value] : rareOrNone().importParameters)
        params[toUtf8(key)] = value;
    return params;
}

Json KTObject::toJson() const
{
    Json json = Json::object();
    json["id"] = id;
    json["sort"] = m_sort;
    json["name"] = m_name;
    json["valid"] = m_valid;
    json["deleted"] = m_deleted;
    json["alias"] = json::optionalText(getAlias());
    json["importParameters"] = importParametersJson();
    return json;
}

namespace {
// Strings lose their JSON quotes and other values become their JSON text, so the string "5" and
// the number 5 both give 5. The original kind is not kept, and importParametersJson() later works
// from text alone.
QString jsonScalarText(const Json& value)
{
    if (value.is_string())
        return fromUtf8(value.get_ref<const std::string&>());
    if (value.is_null())
        return QStringLiteral("null");
    return fromUtf8(value.dump());
}
}  // namespace

void KTObject::populateFromJson(const Json& json)
{
    id = json::readId(json, "id");
    m_sort = json::readBoundedInt(json, "sort", -json::kMaxId, json::kMaxId, 0);
    m_name = json::readString(json, "name");
    m_valid = json::readBool(json, "valid", true);
    m_deleted = json::readBool(json, "deleted", false);
    std::optional<QString> alias = json::readOptionalString(json, "alias");
    // An existing record must take even an absent alias, or the previous one would survive when
    // the object is populated again.
    if (m_rare || alias)
        rare().alias = std::move(alias);
    // Cleared before the key is looked up, so a document without importParameters, or with a
    // non-object there, leaves no old entries.
    if (m_rare)
        m_rare->importParameters.clear();
    if (const Json* params = json::member(json, "importParameters"); params && params->is_object()) {
        for (const auto& [key, value] : params->items())
            rare().importParameters.insert(fromUtf8(key), jsonScalarText(value));
    }
}

QString KTObject::toString() const
{
    // One multi-argument call, so a name holding "%1" is not itself substituted.
    return QStringLiteral("%1: %2 (ID: %3)").arg(className(), getName(), QString::number(id));
}

QString KTObject::replaceCharsAndCapitalize(const QString& text)
{
    if (text.isEmpty())
        return {};
    // Built once, on first use. Matching goes by single UTF-16 units, so a plain letter followed
    // by a combining accent is not folded.
    static const QHash<QChar, QString> table = [] {
        QHash<QChar, QString> t;
        const auto add = [&t](const QString& letters, const QString& lower, const QString& upper) {
            for (QChar c : letters)
                t.insert(c, c.isUpper() ? upper : lower);
        };
        add(QStringLiteral("éèêëÉÈÊË"), QStringLiteral("e"), QStringLiteral("E"));
        add(QStringLiteral("àâäáåÀÂÄÁÅ"), QStringLiteral("a"), QStringLiteral("A"));
        add(QStringLiteral("çÇ"), QStringLiteral("c"), QStringLiteral("C"));
        add(QStringLiteral("îïíÎÏÍ"), QStringLiteral("i"), QStringLiteral("I"));
        add(QStringLiteral("ôóöøÔÓÖØ"), QStringLiteral("o"), QStringLiteral("O"));
        add(QStringLiteral("ùûüúÙÛÜÚ"), QStringLiteral("u"), QStringLiteral("U"));
        add(QStringLiteral("ÿŸ"), QStringLiteral("y"), QStringLiteral("Y"));
        add(QStringLiteral("ñÑ"), QStringLiteral("n"), QStringLiteral("N"));
        add(QStringLiteral("ß"), QStringLiteral("ss"), QStringLiteral("ss"));
        add(QStringLiteral("æÆ"), QStringLiteral("ae"), QStringLiteral("AE"));
        return t;
    }();
    QString folded;
    folded.reserve(text.size());
    for (QChar unit : text) {
        const auto it = table.constFind(unit);
        if (it != table.constEnd())
            folded += it.value();
        else
            folded += unit;
    }
    // Upper-casing comes last to cover the letters the table left alone: "Æble" is folded to
    // "AEble" and ends as "AEBLE".
    return folded.toUpper();
}

}  // namespace kt
