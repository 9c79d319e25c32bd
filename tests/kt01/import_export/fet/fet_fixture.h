// Reading the FET fixtures of the import tests.
#pragma once

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include "kt01/import_export/fet/fet_xml_parser.h"
#include "kt01/import_export/text_decoding.h"
#include "kt01/import_export/xml_import.h"

namespace kt::test {

inline QString fetFixturePath(const QString& name)
{
    return QStringLiteral(KT_TEST_FIXTURES "/import/fet/") + name;
}

// The fixture's text as the converter decodes it.
inline QString fetFixtureText(const QString& name)
{
    return text_import::decodeUtf8Lenient(xml_import::readInputFile(fetFixturePath(name)));
}

inline FetData parseFetFixture(const QString& name)
{
    return FetXmlParser::parse(fetFixtureText(name));
}

}  // namespace kt::test
