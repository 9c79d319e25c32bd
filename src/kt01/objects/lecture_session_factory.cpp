/*
 * Creates the shared factory on the first call and returns a reference, so an assignment affects
 * later callers.
 */
#include "kt01/objects/lecture_session_factory.h"

#include "kt01/objects/sessions/lecture_session.h"

namespace kt {

LectureSessionFactory& lectureSessionFactory()
{
    static LectureSessionFactory factory = [] {
        return std::unique_ptr<Session>(std::make_unique<SimpleLectureSession>());
    };
    return factory;
}

}  // namespace kt
