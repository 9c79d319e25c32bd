// The saved workspace: which documents were open, which windows showed them and which were
// active, written after every change of the workspace and read back at the next start.
#pragma once

#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "kt01/utils/json.h"
#include "kt01/utils/timestamp.h"

namespace kt {

enum class WindowType { document };

QString windowTypeName(WindowType type);
// Accepts the name and "WindowType.<name>".
std::optional<WindowType> parseWindowType(const QString& text);

struct WindowState {
    QString windowId;
    QString dataEnvironmentFilePath;
    WindowType windowType = WindowType::document;
    Json configuration = Json::object();
    std::optional<Json> viewState;
    Timestamp savedAt;

    Json toJson() const;
    // Raises TypeError or FormatException when a required key is missing or of the wrong kind;
    // an unknown window type reads as a document window, with a warning.
    static WindowState fromJson(const Json& json);
    QString toString() const;
};

struct SessionState {
    static inline const QString kVersion = QStringLiteral("1.0.0");

    QString version = kVersion;
    Timestamp savedAt;
    QStringList openFilePaths;
    std::optional<QString> activeFilePath;
    std::vector<WindowState> windowStates;
    std::optional<QString> activeWindowId;
    Json preferences = Json::object();

    Json toJson() const;
    static SessionState fromJson(const Json& json);
    QString toString() const;
};

}  // namespace kt
