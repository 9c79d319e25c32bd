/*
 * Turns the saved workspace into JSON and back. Writing nests the window states in the session
 * object. Reading first checks that it has an object, then fetches each key through the helpers
 * below, which throw on a missing required key or an unreadable date. Nothing here catches these
 * errors, so one bad window entry fails the whole session. Only the window type and the view state
 * fall back to a default instead.
 */
#include "kt01/workspace/session_state.h"

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/utils/console.h"

namespace kt {
namespace {

// Returns a reference and not a copy, so the caller must keep json alive while using it.
const Json& required(const Json& json, const char* key)
{
    const Json* value = json::member(json, key);
    if (!value)
        throw FormatException(QStringLiteral("Missing required key \"%1\"").arg(QLatin1String(key)));
    return *value;
}

QString requiredText(const Json& json, const char* key)
{
    return json::asString(required(json, key), QString::fromLatin1(key));
}

// A date can fail twice: in requiredText when the key is missing, or here when the text does not
// parse. The second message carries both the key and the text.
Timestamp requiredTime(const Json& json, const char* key)
{
    const QString text = requiredText(json, key);
    const auto time = Timestamp::parseIso(text);
    if (!time)
        throw FormatException(QStringLiteral("Invalid date in \"%1\": %2").arg(QLatin1String(key), text));
    return *time;
}

// Only absence is optional: a value that is present still has to pass asString.
std::optional<QString> optionalText(const Json& json, const char* key)
{
    const Json* value = json::member(json, key);
    if (!value)
        return std::nullopt;
    return json::asString(*value, QString::fromLatin1(key));
}

}  // namespace

// The argument is ignored while the enum has one value; a second one needs a branch here and in
// parseWindowType.
QString windowTypeName(WindowType)
{
    return QStringLiteral("document");
}

std::optional<WindowType> parseWindowType(const QString& text)
{
    const QString name = windowTypeName(WindowType::document);
    // The comparison is case-sensitive: "document" and "WindowType.document" match, "Document"
    // does not.
    if (text == name || text == QStringLiteral("WindowType.") + name)
        return WindowType::document;
    return std::nullopt;
}

Json WindowState::toJson() const
{
    // A missing view state is written as null, which fromJson reads back as missing because null
    // is not an object.
    return Json{{"windowId", toUtf8(windowId)}, {"dataEnvironmentFilePath", toUtf8(dataEnvironmentFilePath)},
        {"windowType", toUtf8(windowTypeName(windowType))}, {"configuration", configuration},
        {"viewState", viewState ? *viewState : Json(nullptr)}, {"savedAt", toUtf8(savedAt.toIso())}};
}

WindowState WindowState::fromJson(const Json& json)
{
    // Called for its check alone; the result is not used.
    json::asObject(json, QStringLiteral("window state"));
    WindowState state;
    state.windowId = requiredText(json, "windowId");
    state.dataEnvironmentFilePath = requiredText(json, "dataEnvironmentFilePath");
    const QString type = requiredText(json, "windowType");
    if (const auto parsed = parseWindowType(type)) {
        state.windowType = *parsed;
    } else {
        Console::print(QStringLiteral("Warning: Could not parse WindowType \"%1\", using default").arg(type));
    }
    state.configuration = json::asObject(required(json, "configuration"), QStringLiteral("configuration"));
    // A view state of another kind, such as a number, is dropped without an error.
    if (const Json* view = json::member(json, "viewState"); view && view->is_object())
        state.viewState = *view;
    state.savedAt = requiredTime(json, "savedAt");
    return state;
}

QString WindowState::toString() const
{
    // One arg call takes all three texts, so a "%1" inside a path is not mistaken for a
    // placeholder.
    return QStringLiteral("WindowState(id: %1, type: %2, file: %3)")
        .arg(windowId, windowTypeName(windowType), dataEnvironmentFilePath);
}

Json SessionState::toJson() const
{
    Json windows = Json::array();
    for (const WindowState& window : windowStates)
        windows.push_back(window.toJson());
    return Json{{"version", toUtf8(version)}, {"savedAt", toUtf8(savedAt.toIso())},
        {"openFilePaths", json::textArray(openFilePaths)}, {"activeFilePath", json::optionalText(activeFilePath)},
        {"windowStates", windows}, {"activeWindowId", json::optionalText(activeWindowId)},
        {"preferences", preferences}};
}

SessionState SessionState::fromJson(const Json& json)
{
    json::asObject(json, QStringLiteral("session"));
    SessionState state;
    // The version is kept as read and not compared with kVersion.
    state.version = requiredText(json, "version");
    state.savedAt = requiredTime(json, "savedAt");
    for (const Json& path : json::asList(required(json, "openFilePaths"), QStringLiteral("openFilePaths")))
        state.openFilePaths.append(json::asString(path, QStringLiteral("openFilePaths")));
    state.activeFilePath = optionalText(json, "activeFilePath");
    for (const Json& window : json::asList(required(json, "windowStates"), QStringLiteral("windowStates")))
        state.windowStates.push_back(WindowState::fromJson(window));
    state.activeWindowId = optionalText(json, "activeWindowId");
    state.preferences = json::asObject(required(json, "preferences"), QStringLiteral("preferences"));
    return state;
}

QString SessionState::toString() const
{
    return QStringLiteral("SessionState(version: %1, files: %2, windows: %3, saved: %4)")
        .arg(version)
        .arg(openFilePaths.size())
        .arg(windowStates.size())
        .arg(savedAt.toIso());
}

}  // namespace kt
