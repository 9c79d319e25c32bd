/*
 * Lets other threads reach a running solve through a shared Job, which carries its cancel flag and
 * progress. Registration adds the Job when constructed and removes it when destroyed; in between,
 * cancel and progress find it by id under the registry's mutex. A cancel that finds no solve is
 * queued, and a later add with that id consumes it.
 */
#include "job_registry.h"

#include <algorithm>

namespace ktsolver {

void SolveProgress::set(const KtsolverProgress& progress)
{
    const std::lock_guard lock(m_mutex);
    m_progress = progress;
}

KtsolverProgress SolveProgress::get() const
{
    const std::lock_guard lock(m_mutex);
    return m_progress;
}

JobRegistry::Registration::Registration(JobRegistry& registry, std::int64_t jobId)
    : m_registry(registry)
    , m_jobId(jobId)
    , m_job(registry.add(jobId))
{
}

JobRegistry::Registration::~Registration()
{
    m_registry.remove(m_jobId, m_job);
}

JobRegistry& JobRegistry::instance()
{
    static JobRegistry registry;
    return registry;
}

void JobRegistry::cancel(std::int64_t jobId)
{
    const std::lock_guard lock(m_mutex);
    const auto [first, last] = m_running.equal_range(jobId);
    if (first != last) {
        for (auto it = first; it != last; ++it)
            it->second->cancel.store(true);
        return;
    }
    // Dropping the oldest first keeps the queue within its limit: at 256 entries, one leaves and
    // the new one makes 256 again.
    if (m_rememberedCancels.size() >= kRememberedCancelLimit)
        m_rememberedCancels.pop_front();
    m_rememberedCancels.push_back(jobId);
}

bool JobRegistry::progress(std::int64_t jobId, KtsolverProgress& progress)
{
    const std::lock_guard lock(m_mutex);
    const auto found = m_running.find(jobId);
    if (found == m_running.end())
        return false;
    // Takes the progress mutex while holding the registry's; set takes only the former, so the two
    // cannot deadlock.
    progress = found->second->progress.get();
    return true;
}

std::shared_ptr<JobRegistry::Job> JobRegistry::add(std::int64_t jobId)
{
    auto job = std::make_shared<Job>();
    const std::lock_guard lock(m_mutex);
    // Checked under the same lock as the insertion, so a concurrent cancel is either remembered
    // already or finds the job running.
    if (takeRememberedCancel(jobId))
        job->cancel.store(true);
    m_running.emplace(jobId, job);
    return job;
}

void JobRegistry::remove(std::int64_t jobId, const std::shared_ptr<Job>& job)
{
    const std::lock_guard lock(m_mutex);
    const auto [first, last] = m_running.equal_range(jobId);
    // Matched by pointer, since solves sharing an id must stay registered.
    const auto it = std::find_if(first, last, [&](const auto& entry) { return entry.second == job; });
    if (it != last)
        m_running.erase(it);
}

// Expects the caller to hold m_mutex. Consumes one entry, so an id cancelled twice beforehand
// stops two later solves.
bool JobRegistry::takeRememberedCancel(std::int64_t jobId)
{
    const auto it = std::find(m_rememberedCancels.begin(), m_rememberedCancels.end(), jobId);
    if (it == m_rememberedCancels.end())
        return false;
    m_rememberedCancels.erase(it);
    return true;
}

}  // namespace ktsolver
