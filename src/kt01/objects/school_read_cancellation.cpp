/*
 * Keeps each thread's live scopes as a chain, each remembering the one it replaced.
 */
#include "kt01/objects/school_read_cancellation.h"

#include <utility>

namespace kt {

namespace {

thread_local const SchoolReadCancellation* innermost = nullptr;

}  // namespace

SchoolReadCancellation::SchoolReadCancellation(CancellationToken cancellation)
    : m_cancellation(std::move(cancellation))
    , m_outer(std::exchange(innermost, this))
{
}

SchoolReadCancellation::~SchoolReadCancellation()
{
    // Scopes must end in reverse order, on the thread that made them.
    innermost = m_outer;
}

void SchoolReadCancellation::check()
{
    if (innermost)
        innermost->m_cancellation.throwIfCancelled();
}

}  // namespace kt
