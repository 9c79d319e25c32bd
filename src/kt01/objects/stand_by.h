// A stand-by duty a teacher is listed for: a named record without sessions. Owned by the School
// (std::unique_ptr); teachers name it by id.
#pragma once

#include <memory>
#include <vector>

#include "kt01/objects/kt_object.h"

namespace kt {

class Session;

class StandBy : public KTObject {
public:
    explicit StandBy(QString name = {})
        : KTObject(std::move(name))
    {
    }
    QString className() const override { return QStringLiteral("StandBy"); }

    std::vector<Session*> getSessions() const { return {}; }

    // "id", "name", "imported", "additional", "importParameters".
    Json toJson() const override;
    static std::unique_ptr<StandBy> fromJson(const Json& json);
};

}  // namespace kt
