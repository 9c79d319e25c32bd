// The kind of a school object as the interface names it ("Lehrkraft" for a "Professor"), for the
// places that show which kind of object they are about: the problems' entity labels, the
// statistics' subtitle. A kind the interface has no word for is shown as it is written.
#pragma once

#include <QString>

namespace kt {

// `kind`: a class name ("StudentGroup") or a finding's entity type ("school"), in any letter case.
QString entityKindLabel(const QString& kind);

}  // namespace kt
