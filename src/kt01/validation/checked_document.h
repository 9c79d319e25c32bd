// What a timetable check sees of the document it checks: the school, read and nothing else (no
// saving, history, solving or change records). The open document implements it and hands itself
// to the checks, which keeps validation below the document in the build's layering. A view only:
// the document that implements it owns the school.
#pragma once

namespace kt {

class School;

class CheckedDocument {
public:
    // The document's school; it lives as long as the document.
    virtual School& school() const = 0;

protected:
    // The view is never owned, so it is never deleted through its own type.
    ~CheckedDocument() = default;
};

}  // namespace kt
