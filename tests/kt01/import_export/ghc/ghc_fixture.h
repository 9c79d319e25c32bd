// Reading the GHC fixtures and converting small GHC texts in the import tests.
#pragma once

#include <QString>

#include "kt01/import_export/ghc/ghc_parser.h"
#include "kt01/utils/json.h"

namespace kt::test {

inline QString ghcFixturePath(const QString& name)
{
    return QStringLiteral(KT_TEST_FIXTURES "/import/ghc/") + name;
}

// The school object of a GHC document whose root holds `body`.
inline Json ghcSchool(const QString& body)
{
    return GhcParser(QStringLiteral("<horarioGHC>") + body + QStringLiteral("</horarioGHC>")).parse();
}

}  // namespace kt::test
