// Reads back what the spreadsheet export wrote into one sheet (its worksheet part): the text and
// style of each cell by reference ("B3"), the merged ranges ("B2:B3"), the row heights, the frozen
// pane's attributes and the page setup's attributes, for the sheet tests.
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
            if (xml.name() == u"row" && attributes.hasAttribute(QStringLiteral("ht"))) {
                rowHeights[attributes.value(QStringLiteral("r")).toInt() - 1] =
                    attributes.value(QStringLiteral("ht")).toDouble();
            } else if (xml.name() == u"pageSetup") {
                for (const QXmlStreamAttribute& attribute : attributes)
                    pageSetup[attribute.name().toString()] = attribute.value().toString();
            } else if (xml.name() == u"pane") {
                for (const QXmlStreamAttribute& attribute : attributes)
                    pane[attribute.name().toString()] = attribute.value().toString();
            } else if (xml.name() == u"c") {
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

    // The height of each row that has one, by row index (from 0).
    double rowHeight(int row) const
    {
        const auto found = rowHeights.find(row);
        return found == rowHeights.end() ? 0 : found->second;
    }

    std::map<QString, ProbedCell> cells;
    std::map<int, double> rowHeights;
    std::map<QString, QString> pageSetup;
    std::map<QString, QString> pane;
    QStringList merges;
    QString dimension;
};

}  // namespace kt::test
