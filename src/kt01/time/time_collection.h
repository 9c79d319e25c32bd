// A weekly bell schedule: days of ordered slot intervals with a slot type each.
#pragma once

#include "kt01/objects/kt_object.h"

namespace kt {

class TimeCollection : public KTObject {
public:
    using KTObject::KTObject;
    QString className() const override { return QStringLiteral("TimeCollection"); }
};

}  // namespace kt
