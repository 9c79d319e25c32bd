// Implemented by the objects that have teachers of their own: meetings and group lectures.
// The panel factory requires it before it builds a lecture's general panel. Implementers are
// KTObjects.
#pragma once

#include <vector>

namespace kt {

class Professor;

class Professable {
public:
    virtual ~Professable() = default;

    // The object's teachers, in order (non-owning; the school owns them).
    virtual std::vector<Professor*> getProfessors() const = 0;
};

}  // namespace kt
