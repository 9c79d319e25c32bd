/*
 * Keeps preferences as typed values behind one interface with two back ends, a map in memory and a
 * JSON file handled by QSettings. The typed getters and setters end in read and write, which each
 * back end supplies, so type and key checks stay out of the back ends. For the file, QSettings
 * calls the two JSON functions registered by jsonFormat; keys are escaped on the way to QSettings
 * and restored on the way to the file. Each change to the file store goes through commit before
 * the call returns.
 */
#include "kt01/services/storage/preference_store.h"

#include <QFile>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/utils/console.h"
#include "kt01/utils/json.h"

namespace kt {

// ---- typed access -------------------------------------------------------------------------------

template <typename T>
std::optional<T> PreferenceStore::readAs(const QString& key, QMetaType::Type type, const char* kindName) const
{
    const std::optional<QVariant> value = read(key);
    if (!value)
        return std::nullopt;
    // The type must match exactly: a text is not converted to a number, say, but raises TypeError.
    // An absent key is not an error and gives no value.
    if (value->typeId() != type)
        throw TypeError(QStringLiteral("The preference \"%1\" holds a %2, not a %3")
                            .arg(key, QString::fromLatin1(value->typeName()), QString::fromLatin1(kindName)));
    return value->value<T>();
}

std::optional<QString> PreferenceStore::getString(const QString& key) const
{
    return readAs<QString>(key, QMetaType::QString, "String");
}

std::optional<QStringList> PreferenceStore::getStringList(const QString& key) const
{
    return readAs<QStringList>(key, QMetaType::QStringList, "QStringList");
}

std::optional<qint64> PreferenceStore::getInt(const QString& key) const
{
    return readAs<qint64>(key, QMetaType::LongLong, "int");
}

std::optional<double> PreferenceStore::getDouble(const QString& key) const
{
    const std::optional<QVariant> value = read(key);
    // JSON may hold a whole number where a decimal is wanted: 2 is read from the file as LongLong
    // and returned as 2.0. Other kinds go on to readAs for the usual type check.
    if (value && value->typeId() == QMetaType::LongLong)
        return static_cast<double>(value->toLongLong());
    return readAs<double>(key, QMetaType::Double, "double");
}

std::optional<bool> PreferenceStore::getBool(const QString& key) const
{
    return readAs<bool>(key, QMetaType::Bool, "bool");
}

void PreferenceStore::setString(const QString& key, const QString& value)
{
    store(key, value);
}

void PreferenceStore::setStringList(const QString& key, const QStringList& value)
{
    store(key, value);
}

void PreferenceStore::setInt(const QString& key, qint64 value)
{
    // The value is held as a 64-bit LongLong, the type getInt asks for and jsonFromVariant writes
    // as a number.
    store(key, QVariant::fromValue(value));
}

void PreferenceStore::setDouble(const QString& key, double value)
{
    store(key, value);
}

void PreferenceStore::setBool(const QString& key, bool value)
{
    store(key, value);
}

void PreferenceStore::remove(const QString& key)
{
    // An empty key must not reach QSettings, whose remove would then delete every key of the
    // current group.
    if (key.isEmpty())
        throw ArgumentError(QStringLiteral("A preference key must not be empty"));
    erase(key);
}

bool PreferenceStore::contains(const QString& key) const
{
    // True for a value of any kind, so a typed getter may still raise for the same key.
    return read(key).has_value();
}

void PreferenceStore::store(const QString& key, const QVariant& value)
{
    if (key.isEmpty())
        throw ArgumentError(QStringLiteral("A preference key must not be empty"));
    write(key, value);
}

// ---- in memory ----------------------------------------------------------------------------------

std::optional<QVariant> InMemoryPreferenceStore::read(const QString& key) const
{
    const auto it = m_values.find(key);
    return it == m_values.end() ? std::nullopt : std::optional<QVariant>(it->second);
}

void InMemoryPreferenceStore::write(const QString& key, const QVariant& value)
{
    m_values[key] = value;
}

void InMemoryPreferenceStore::erase(const QString& key)
{
    m_values.erase(key);
}

// ---- QSettings ----------------------------------------------------------------------------------

namespace {

// QSettings reads '/' and '\' in a key as group separators; the keys handed to QSettings escape
// them (and '%') so that every key stays one flat entry. The file holds the keys as given.
QString escapeKey(const QString& key)
{
    // The percent sign goes first, or the ones added for the separators would be escaped again.
    // "a/b%" becomes "a%2Fb%25".
    QString escaped = key;
    escaped.replace(u'%', QStringLiteral("%25"))
        .replace(u'/', QStringLiteral("%2F"))
        .replace(u'\\', QStringLiteral("%5C"));
    return escaped;
}

QString unescapeKey(const QString& key)
{
    // "%25" is turned back last: a key that really contains "%2F" is held as "%252F", and the
    // other order would end in "/" rather than "%2F".
    QString plain = key;
    plain.replace(QStringLiteral("%2F"), QStringLiteral("/"))
        .replace(QStringLiteral("%5C"), QStringLiteral("\\"))
        .replace(QStringLiteral("%25"), QStringLiteral("%"));
    return plain;
}

std::optional<QVariant> variantFromJson(const Json& value)
{
    if (value.is_string())
        return QVariant(QString::fromStdString(value.get<std::string>()));
    if (value.is_boolean())
        return QVariant(value.get<bool>());
    if (value.is_number_integer())
        return QVariant::fromValue(value.get<qint64>());
    if (value.is_number_float())
        return QVariant(value.get<double>());
    if (value.is_array()) {
        QStringList list;
        for (const Json& element : value) {
            // One element that is not text rejects the whole list: ["a", 1] gives no value, while
            // an empty array gives an empty list.
            if (!element.is_string())
                return std::nullopt;
            list.append(QString::fromStdString(element.get<std::string>()));
        }
        return QVariant(list);
    }
    return std::nullopt;
}

// The counterpart of variantFromJson. Strings take the default branch, as does any type not named
// here, which is written as its text form.
Json jsonFromVariant(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::Double:
        return value.toDouble();
    case QMetaType::QStringList: {
        Json list = Json::array();
        for (const QString& text : value.toStringList())
            list.push_back(text.toStdString());
        return list;
    }
    default:
        return value.toString().toStdString();
    }
}

// Entries of another kind (hand edits) are skipped rather than failing the whole file.
bool readJsonSettings(QIODevice& device, QSettings::SettingsMap& map)
{
    const QByteArray content = device.readAll();
    // An empty or blank file counts as settings without entries, not as a damaged one.
    if (content.trimmed().isEmpty())
        return true;
    try {
        const Json root = json::parse(content);
        if (!root.is_object())
            return false;
        for (const auto& [name, value] : root.items()) {
            if (const std::optional<QVariant> variant = variantFromJson(value))
                map.insert(escapeKey(QString::fromStdString(name)), *variant);
        }
        return true;
    } catch (const FormatException& error) {
        // QSettings then reads the file as empty; the next write replaces it.
        Console::print(QStringLiteral("[Preferences] settings file unreadable — ") + errorText(error));
        return false;
    }
}

bool writeJsonSettings(QIODevice& device, const QSettings::SettingsMap& map)
{
    // The object is built from the map alone, so entries that readJsonSettings skipped are not
    // carried into the new file.
    Json root = Json::object();
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        root[unescapeKey(it.key()).toStdString()] = jsonFromVariant(it.value());
    const std::string text = root.dump(2) + '\n';
    return device.write(text.data(), qint64(text.size())) == qint64(text.size());
}

QSettings::Format jsonFormat()
{
    // The static registers the format once, on first use, and later calls return the same one.
    // Keys differing only in case stay distinct.
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("json"), readJsonSettings, writeJsonSettings, Qt::CaseSensitive);
    return format;
}

}  // namespace

QSettingsPreferenceStore::QSettingsPreferenceStore(const QString& organization, const QString& application)
    : m_settings(jsonFormat(), QSettings::UserScope, organization, application)
{
}

QSettingsPreferenceStore::QSettingsPreferenceStore(const QString& filePath)
    : m_settings(filePath, jsonFormat())
{
}

std::optional<QVariant> QSettingsPreferenceStore::read(const QString& key) const
{
    // QSettings answers an unknown key with an invalid QVariant, which becomes no value here.
    const QVariant value = m_settings.value(escapeKey(key));
    return value.isValid() ? std::optional<QVariant>(value) : std::nullopt;
}

void QSettingsPreferenceStore::write(const QString& key, const QVariant& value)
{
    m_settings.setValue(escapeKey(key), value);
    // Written out at once, so a file that cannot be written raises in the call that made the
    // change.
    commit();
}

void QSettingsPreferenceStore::erase(const QString& key)
{
    m_settings.remove(escapeKey(key));
    commit();
}

// A settings file that could not be parsed (FormatError) is overwritten by the next write, which
// keeps the application usable; only a file that cannot be written is an error.
void QSettingsPreferenceStore::commit()
{
    m_settings.sync();
    if (m_settings.status() == QSettings::AccessError)
        throw FileSystemException(QStringLiteral("Could not write the preferences"), m_settings.fileName());
}

}  // namespace kt
