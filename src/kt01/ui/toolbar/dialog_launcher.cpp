#include "kt01/ui/toolbar/dialog_launcher.h"

namespace kt {

void DialogLauncher::registerDialog(LaunchedDialog dialog, Opener opener)
{
    if (opener)
        m_openers[dialog] = std::move(opener);
    else
        m_openers.erase(dialog);
    m_changes.notifyListeners();
}

QCoro::Task<> DialogLauncher::open(LaunchedDialog dialog, QWidget* parent, DataEnvironment* document) const
{
    const auto found = m_openers.find(dialog);
    if (found == m_openers.end())
        co_return;
    // A copy: the opener may outlive a change of the registrations while its dialog is open.
    const Opener opener = found->second;
    co_await opener(parent, document);
}

}  // namespace kt
