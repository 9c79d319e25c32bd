// The school systems of several countries, shipped with the application: each country's cycles,
// their years, and the subjects a course of that year gets. The course wizard and the quick
// school setup offer them.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <vector>

#include <qcoro/qcorotask.h>

#include "kt01/utils/json.h"

namespace kt {

struct SchoolYear {
    QString name;
    QStringList lectures;
    static SchoolYear fromJson(const Json& json);
    bool operator==(const SchoolYear&) const = default;
};

struct SchoolCycle {
    QString name;
    std::vector<SchoolYear> years;
    static SchoolCycle fromJson(const Json& json);
};

struct SchoolSystem {
    QString country;
    std::vector<SchoolCycle> cycles;
    static SchoolSystem fromJson(const Json& json);
};

struct SchoolSystemData {
    std::vector<SchoolSystem> systems;

    // Every key is required and of its kind; anything else raises TypeError for the whole load.
    static SchoolSystemData fromJson(const Json& json);
    // Reads the shipped "assets/data/school_systems.json"; raises FileSystemException when the
    // resource is missing and TypeError or FormatException when its data is not valid.
    static QCoro::Task<SchoolSystemData> load();
};

}  // namespace kt
