// Writes a school as a FET file for the solver benchmark, so that fet-cl and our engines (through
// the FET importer) solve the same problem. Not a product export: it writes only the rules the
// importer maps exactly and leaves the others out (profiles, lecture relations, and the days
// between a synchronised block and the other sessions of its lectures, which the importer cannot
// hold for an activity whose teachers differ from theirs).
#pragma once

#include <QString>

namespace kt {
class School;
}

namespace kt::bench {

// Writes the week with its breaks, the teachers with their impossible cells, the courses as years
// of groups, the rooms, one activity per session (one per synchronised block, over its groups)
// in the one room its lecture is given (its own, its course lecture's or its group's), and each
// group lecture's sessions on different days. Raises kt::FileSystemException when the file
// cannot be written.
void writeFetSchool(const School& school, const QString& path);

}  // namespace kt::bench
