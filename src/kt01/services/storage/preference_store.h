// The key-value preference store of user settings (language, recent files, workspace session,
// panel sizes, ...). Values keep their kind: reading a key as another kind than it was written
// raises TypeError, and an absent key reads as none. The application uses the QSettings-backed
// store; tests use the in-memory one. Services hold a non-owning reference to the store.
#pragma once

#include <map>
#include <optional>

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace kt {

class PreferenceStore {
public:
    PreferenceStore() = default;
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;
    virtual ~PreferenceStore() = default;

    std::optional<QString> getString(const QString& key) const;
    std::optional<QStringList> getStringList(const QString& key) const;
    std::optional<qint64> getInt(const QString& key) const;
    // Whole numbers are widened.
    std::optional<double> getDouble(const QString& key) const;
    std::optional<bool> getBool(const QString& key) const;

    // Writes are stored at once; a store that cannot persist them raises FileSystemException.
    void setString(const QString& key, const QString& value);
    void setStringList(const QString& key, const QStringList& value);
    void setInt(const QString& key, qint64 value);
    void setDouble(const QString& key, double value);
    void setBool(const QString& key, bool value);

    void remove(const QString& key);
    bool contains(const QString& key) const;

protected:
    // The stored value (of one of the five kinds above), or none.
    virtual std::optional<QVariant> read(const QString& key) const = 0;
    virtual void write(const QString& key, const QVariant& value) = 0;
    virtual void erase(const QString& key) = 0;

private:
    template <typename T>
    std::optional<T> readAs(const QString& key, QMetaType::Type type, const char* kindName) const;
    void store(const QString& key, const QVariant& value);
};

// A store that lives in memory only, for tests and for running without a settings file.
class InMemoryPreferenceStore : public PreferenceStore {
protected:
    std::optional<QVariant> read(const QString& key) const override;
    void write(const QString& key, const QVariant& value) override;
    void erase(const QString& key) override;

private:
    std::map<QString, QVariant> m_values;
};

// The user's settings file, a JSON object written through QSettings (which writes it atomically).
// Keys are kept exactly as given: slashes do not make groups.
class QSettingsPreferenceStore : public PreferenceStore {
public:
    // The per-user settings of the application: <config>/<organization>/<application>.json.
    QSettingsPreferenceStore(const QString& organization, const QString& application);
    // A settings file at an explicit path.
    explicit QSettingsPreferenceStore(const QString& filePath);

    QString fileName() const { return m_settings.fileName(); }

protected:
    std::optional<QVariant> read(const QString& key) const override;
    void write(const QString& key, const QVariant& value) override;
    void erase(const QString& key) override;

private:
    void commit();

    mutable QSettings m_settings;
};

}  // namespace kt
