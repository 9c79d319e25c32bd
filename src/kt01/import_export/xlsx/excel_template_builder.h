// Builds the blank spreadsheet import template offered for download: an Instructions tab and the
// Teachers, Rooms, Courses and Lectures tabs, each with its header row and one grey example row
// that the template parser skips. Stateless.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace kt {

class XlsxSheet;

class ExcelTemplateBuilder {
public:
    // The example teacher of the Teachers tab; the example lesson names its code.
    static inline const QString kExampleTeacherName = QStringLiteral("Marie Curie");
    static inline const QString kExampleTeacherCode = QStringLiteral("MC");
    static inline const QString kExampleTeacherEmail = QStringLiteral("marie.curie@example.org");

    // The encoded workbook.
    static QByteArray build();

private:
    static void instructions(XlsxSheet& sheet);
    static void table(
        XlsxSheet& sheet, const QStringList& headers, const QStringList& example, const QList<double>& widths);
};

}  // namespace kt
