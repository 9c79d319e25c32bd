// The base of every object of a school document: identity, name, bookkeeping flags, change
// notification, propagation of model events up the parent chain and the common JSON keys.
// Model objects are owned by their School; everyone else holds ids or non-owning pointers.
#pragma once

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QString>

#include "kt01/events/kt_object_event.h"
#include "kt01/utils/json.h"
#include "kt01/utils/notifier.h"
#include "kt01/utils/string_map.h"
#include "kt01/utils/timestamp.h"

namespace kt {

class TimeCollection;

class KTObject : public Notifier {
public:
    explicit KTObject(QString name = {});
    static KTObject withName(QString name) { return KTObject(std::move(name)); }
    ~KTObject() override = default;

    // The class name the documents and logs use ("Professor", "GroupSimpleLecture", ...).
    virtual QString className() const { return QStringLiteral("KTObject"); }

    qint64 id = 0;

    qint64 getSort() const { return m_sort; }
    void setSort(qint64 sort) { m_sort = sort; }
    const QString& name() const { return m_name; }
    virtual QString getName() const { return m_name; }
    virtual QString getDescription() const { return getName(); }
    const Timestamp& lastModified() const { return m_lastModified; }
    bool isImported() const { return m_imported; }
    const QString& additional() const { return rareOrNone().additional; }
    // A copy: changing it does not change the object.
    StringMap getImportParameters() const { return rareOrNone().importParameters; }
    void setImportParameter(const QString& key, const QString& value) { rare().importParameters.insert(key, value); }
    // The import parameters as a JSON object, in insertion order.
    Json importParametersJson() const;
    bool isLoading() const { return m_loading; }
    bool isValid() const { return m_valid; }
    void setValid(bool valid) { m_valid = valid; }
    bool isDeleted() const { return m_deleted; }
    const std::optional<QString>& getAlias() const { return rareOrNone().alias; }
    virtual TimeCollection* getTimeCollection() const { return m_timeCollection; }  // null if none; never throws

    // Setters; each notifies as its comment says.
    void markModified();  // always notifies
    // Trimmed; notifies on change. Virtual: a time collection also keeps its own name.
    virtual void setName(const QString& name);
    void setAlias(const std::optional<QString>& alias);  // notifies on change
    void setTimeCollection(TimeCollection* collection);  // equal ids count as unchanged
    void setDeleted();  // notifies the first time only
    void setLoading(bool loading);  // marks modified
    void setImported(bool imported);  // marks modified
    void setAdditional(const QString& additional);  // marks modified

    // Model events: the object a model event of this object is passed on to.
    virtual KTObject* getParentKTObject() const { return nullptr; }
    // Notifies this object's listeners, then passes the event to the parent.
    virtual void processKTObjectEvent(const KTObjectEvent& event);
    // Maps "create", "update"/"change", "delete"/"remove", "add" (any case) to an event type;
    // other words are logged and treated as change.
    void processKTObjectEventString(const QString& word);

    // Empties the import parameters and drops every listener; subclasses extend it.
    virtual void releaseResources();

    // The common keys: "id", "sort", "name", "valid", "deleted", "alias", "importParameters".
    virtual Json toJson() const;
    // Reads the common keys (not lastModified, imported, additional, loading or the collection).
    // Raises TypeError for a value of the wrong kind; notifies nobody.
    void populateFromJson(const Json& json);

    // "ClassName: name (ID: 5)"
    QString toString() const;

    // Upper-cased text with accented letters folded (Ærø -> AERO, Straße -> STRASSE).
    static QString replaceCharsAndCapitalize(const QString& text);

    // Sorts by the normalised names, comparing UTF-16 code units.
    template <typename T>
    static void sortByName(std::vector<T*>& objects);

protected:
    // Lets derived classes store a collection without the change check or notification.
    void storeTimeCollection(TimeCollection* collection) { m_timeCollection = collection; }
    // Lets derived classes that keep a name of their own store the base name as given,
    // without trimming or notification.
    void storeName(QString name) { m_name = std::move(name); }
    // Lets a document reader put back the modification time the document recorded.
    void restoreLastModified(const Timestamp& time) { m_lastModified = time; }

private:
    // The fields most objects leave empty, held apart and made at the first value: a large
    // school holds hundreds of thousands of objects, and these were a fifth of each.
    struct Rare {
        QString additional;
        StringMap importParameters;
        std::optional<QString> alias;
    };
    const Rare& rareOrNone() const;
    Rare& rare();

    qint64 m_sort = 0;
    QString m_name;
    Timestamp m_lastModified;
    std::unique_ptr<Rare> m_rare;
    TimeCollection* m_timeCollection = nullptr;
    bool m_imported = false;
    bool m_loading = false;
    bool m_valid = true;
    bool m_deleted = false;
};

// Two model objects are equal when their ids are equal, whatever their classes.
inline bool operator==(const KTObject& a, const KTObject& b)
{
    return a.id == b.id;
}
inline size_t qHash(const KTObject& object, size_t seed = 0)
{
    return ::qHash(object.id, seed);
}

// True when both are present and have the same id; the comparison the model uses on pointers.
inline bool sameObject(const KTObject* a, const KTObject* b)
{
    return a && b && a->id == b->id;
}

template <typename T>
void KTObject::sortByName(std::vector<T*>& objects)
{
    std::vector<std::pair<QString, T*>> keyed;
    keyed.reserve(objects.size());
    for (T* object : objects)
        keyed.emplace_back(replaceCharsAndCapitalize(object->getName()), object);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        return QStringView(a.first).compare(QStringView(b.first), Qt::CaseSensitive) < 0;
    });
    for (std::size_t i = 0; i < objects.size(); ++i)
        objects[i] = keyed[i].second;
}

}  // namespace kt
