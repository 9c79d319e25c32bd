// The classes of a foreign file that a student group belongs to. A file may divide a class into
// groups of students taught apart (a class's language halves, its options); the school keeps
// each such group as a student group of its own. Each one keeps the names of the file's classes
// it belongs to in the import parameter "classes" (a JSON array of texts), so that the exports
// name a lesson all of a class's groups attend by the class. A class is the groups of one course
// that name it. Import parameters are part of every version of the document, so documents that
// hold classes stay readable by older releases, which simply do not use them.
#pragma once

#include <QString>
#include <QStringList>

namespace kt {

class StudentGroup;

inline const QString kClassesParameter = QStringLiteral("classes");

// The group's class names, in the file's order; empty without the parameter or when it does not
// hold a list of texts.
QStringList classNamesOf(const StudentGroup& group);
void setClassNames(StudentGroup& group, const QStringList& classes);
// The parameter's text for the class names (what an importer writes into a document).
QString classesParameterText(const QStringList& classes);

}  // namespace kt
