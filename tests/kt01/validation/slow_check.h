// A school check that takes 30 ms: longer than the validation walk's yield interval, so a run is
// still going when the event loop next gets its turn.
#pragma once

#include <vector>

#include <QString>
#include <QThread>

#include "kt01/validation/validation_check.h"

namespace kt::test {

// The walk paces its yields by the steady clock, not a test clock (which must not stop the
// solvers' and exports' yields), so the check really takes that long.
class SlowCheck : public ValidationCheck {
public:
    QString name() const override { return QStringLiteral("SlowCheck"); }
    QString description() const override { return {}; }
    std::vector<TimetableProblem> check(KTObject&, CheckedDocument&) override
    {
        QThread::msleep(30);
        return {};
    }
};

}  // namespace kt::test
