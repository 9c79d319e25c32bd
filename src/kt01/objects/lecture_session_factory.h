// The process-wide factory of lecture sessions that the school uses for every session it creates
// for a group lecture. It makes SimpleLectureSessions; tests may install another, or none, in
// which case the school falls back to StandBySessions.
#pragma once

#include <functional>
#include <memory>

namespace kt {

class Session;

using LectureSessionFactory = std::function<std::unique_ptr<Session>()>;

// The installed factory (assignable).
LectureSessionFactory& lectureSessionFactory();

}  // namespace kt
