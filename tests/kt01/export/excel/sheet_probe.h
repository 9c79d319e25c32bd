// Reads back what the spreadsheet export wrote into one sheet (its worksheet part): the text and
// style of each cell by reference ("B3") and the merged ranges ("B2:B3"), for the sheet tests.
#pragma once

#include <map>

#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include "kt01/import_export/xlsx/xlsx_writer.h"

namespace kt::test {

struct ProbedCell {
    QString text;
    XlsxStyle style;
};

struct SheetProbe {
    SheetProbe(const XlsxSheet& sheet, const XlsxStyleRegistry& styles)
    {
        QXmlStreamReader xml(sheet.xml());
        QString reference;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            const auto attributes = xml.attributes();
            if (xml.name() == u"c") {
                reference = attributes.value(QStringLiteral("r")).toString();
                const int style =
                    attributes.hasAttribute(QStringLiteral("s")) ? attributes.value(QStringLiteral("s")).toInt() : 0;
                cells[reference] = {QString(), styles.styles().at(style)};
            } else if (xml.name() == u"t") {
                cells[reference].text = xml.readElementText();
            } else if (xml.name() == u"mergeCell") {
                merges << attributes.value(QStringLiteral("ref")).toString();
            } else if (xml.name() == u"dimension") {
                dimension = attributes.value(QStringLiteral("ref")).toString();
            }
        }
    }

    QString text(const QString& reference) const
    {
        const auto found = cells.find(reference);
        return found == cells.end() ? QStringLiteral("<none>") : found->second.text;
    }
    const XlsxStyle& style(const QString& reference) const { return cells.at(reference).style; }
    bool has(const QString& reference) const { return cells.count(reference) > 0; }

    std::map<QString, ProbedCell> cells;
    QStringList merges;
    QString dimension;
};

}  // namespace kt::test
