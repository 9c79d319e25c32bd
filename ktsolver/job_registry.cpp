#include "job_registry.h"

#include <algorithm>

namespace ktsolver {

JobRegistry::Registration::Registration(JobRegistry& registry, std::int64_t jobId)
    : m_registry(registry)
    , m_jobId(jobId)
    , m_flag(registry.add(jobId))
{
}

JobRegistry::Registration::~Registration()
{
    m_registry.remove(m_jobId, m_flag);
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
            it->second->store(true);
        return;
    }
    if (m_rememberedCancels.size() >= kRememberedCancelLimit)
        m_rememberedCancels.pop_front();
    m_rememberedCancels.push_back(jobId);
}

JobRegistry::CancelFlag JobRegistry::add(std::int64_t jobId)
{
    auto flag = std::make_shared<std::atomic<bool>>(false);
    const std::lock_guard lock(m_mutex);
    if (takeRememberedCancel(jobId))
        flag->store(true);
    m_running.emplace(jobId, flag);
    return flag;
}

void JobRegistry::remove(std::int64_t jobId, const CancelFlag& flag)
{
    const std::lock_guard lock(m_mutex);
    const auto [first, last] = m_running.equal_range(jobId);
    const auto it = std::find_if(first, last, [&](const auto& entry) { return entry.second == flag; });
    if (it != last)
        m_running.erase(it);
}

bool JobRegistry::takeRememberedCancel(std::int64_t jobId)
{
    const auto it = std::find(m_rememberedCancels.begin(), m_rememberedCancels.end(), jobId);
    if (it == m_rememberedCancels.end())
        return false;
    m_rememberedCancels.erase(it);
    return true;
}

}  // namespace ktsolver
