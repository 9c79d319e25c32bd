// A room of the school: where sessions take place. The school owns its rooms; everyone else
// holds ids or non-owning pointers. Only the model-object base so far.
#pragma once

#include "kt01/objects/kt_object.h"

namespace kt {

class Room : public KTObject {
public:
    using KTObject::KTObject;
    QString className() const override { return QStringLiteral("Room"); }
};

}  // namespace kt
