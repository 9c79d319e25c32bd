/*
 * Fills the process-wide table of English texts from a JSON file, or from a constant array when
 * that file cannot be used. configure() sets the language code and then calls initLanguage(),
 * which stores what loadResourcesFromPath() returns. Both the code and the tables live in
 * function-local statics reached through private accessors, and nothing here locks them.
 */
#include "kt01/environment/translator.h"

#include <QFile>
#include <QFileInfo>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/utils/console.h"
#include "kt01/utils/json.h"

namespace kt {
namespace {

// Relative, so it is resolved against the working directory at the time of the load.
const QString kEnglishResources = QStringLiteral("assets/i18n/en.json");

// The built-in table, in order; a key without a text maps to itself.
constexpr std::pair<const char*, const char*> kDefaultEntries[] = {
    {"Monday", nullptr},
    {"Tuesday", nullptr},
    {"Wednesday", nullptr},
    {"Thursday", nullptr},
    {"Friday", nullptr},
    {"Saturday", nullptr},
    {"Sunday", nullptr},
    {"Mon", nullptr},
    {"Tue", nullptr},
    {"Wed", nullptr},
    {"Thu", nullptr},
    {"Fri", nullptr},
    {"Sat", nullptr},
    {"Sun", nullptr},
    {"General_Properties_File", "General Properties File"},
    {"Warning_message", "Warning"},
    {"Do_you_want_to_delete", "Do you want to delete"},
    {"Please_confirm", "Please confirm"},
    {"No", nullptr},
    {"Yes", nullptr},
    {"delete_generic_message", "selected item"},
    {"School", nullptr},
    {"Course", nullptr},
    {"Professor", nullptr},
    {"Room", nullptr},
    {"Session", nullptr},
    {"Meeting", nullptr},
    {"Group", nullptr},
    {"Lecture", nullptr},
    {"Error", nullptr},
    {"Warning", nullptr},
    {"Information", nullptr},
    {"No_check_performed", "No check performed"},
    {"Day", nullptr},
    {"Hour", nullptr},
    {"Time", nullptr},
    {"Duration", nullptr},
    {"Save", nullptr},
    {"Load", nullptr},
    {"New", nullptr},
    {"Open", nullptr},
    {"Close", nullptr},
    {"Exit", nullptr},
    {"log", nullptr},
    {"Export", nullptr},
    {"Import", nullptr},
    {"Solve", nullptr},
    {"Stop", nullptr},
    {"Solution", nullptr},
    {"Solutions", nullptr},
    {"Solver", nullptr},
    {"Optimization", nullptr},
    {"Check", nullptr},
    {"Validate", nullptr},
    {"Errors", nullptr},
    {"Warnings", nullptr},
    {"Problems", nullptr},
};

// Adding or removing an entry stops the build until this count is changed with it.
static_assert(std::size(kDefaultEntries) == 57);

// A string as itself, anything else as its JSON text (true, 3, 2.5, ...).
QString textForm(const Json& value)
{
    // Strings are taken out directly because dump() would keep their JSON quotes and escapes; a
    // nested object or array ends up as its JSON text in one entry.
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString::fromStdString(value.dump());
}

// Reports each failure by throwing; loadResourcesFromPath() catches it and falls back to the
// built-in table, so a partly filled table is never returned.
StringMap readTable(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileSystemException(file.errorString(), path);
    const Json root = json::parse(file.readAll());
    // An array or a bare value can be valid JSON but has no member names to use as keys, so it is
    // refused.
    if (!root.is_object())
        throw FormatException(QStringLiteral("the top level is not a JSON object"));
    StringMap table;
    for (const auto& [name, value] : root.items())
        table.insert(QString::fromStdString(name), textForm(value));
    return table;
}

}  // namespace

void Translator::configure()
{
    currentLanguage() = QStringLiteral("en");
    initLanguage();
}

StringMap Translator::initLanguage()
{
    StringMap table = loadResourcesFromPath(kEnglishResources);
    // Replaces the table a former call stored under "en"; the caller gets a separate StringMap
    // value.
    tables()[QStringLiteral("en")] = table;
    return table;
}

StringMap Translator::loadResourcesFromPath(const QString& path)
{
    // Tested before the try block so that a missing file falls back without a console line, while
    // a file that exists but cannot be read or parsed prints one.
    if (!QFileInfo::exists(path))
        return getDefaultResources();
    try {
        return readTable(path);
    } catch (const std::exception& error) {
        Console::print(QStringLiteral("Error loading resources from %1: %2").arg(path, errorText(error)));
        return getDefaultResources();
    }
}

StringMap Translator::getDefaultResources()
{
    StringMap table;
    // A null text repeats the key: "Monday" maps to "Monday", while "No_check_performed" maps to
    // "No check performed".
    for (const auto& [key, text] : kDefaultEntries)
        table.insert(QString::fromLatin1(key), QString::fromLatin1(text ? text : key));
    return table;
}

std::optional<QString> Translator::languageCode()
{
    return currentLanguage();
}

const std::map<QString, StringMap>& Translator::resources()
{
    return tables();
}

std::optional<QString>& Translator::currentLanguage()
{
    // Created empty on the first call, which is why languageCode() gives none before configure().
    static std::optional<QString> code;
    return code;
}

std::map<QString, StringMap>& Translator::tables()
{
    static std::map<QString, StringMap> loaded;
    return loaded;
}

}  // namespace kt
