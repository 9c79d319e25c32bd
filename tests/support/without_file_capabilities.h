// Takes from the calling thread, for the life of the object, the capabilities by which root
// ignores file permissions, so that a test of an unwritable or unreadable file means under root
// (as CI runs) what it means for any user. Only the calling thread loses them, and it gets them
// back at the end; a process that never had them is unchanged.
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kt::test {

class WithoutFileCapabilities {
public:
    WithoutFileCapabilities()
    {
        if (::syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            lowered[CAP_TO_INDEX(capability)].effective &= ~CAP_TO_MASK(capability);
        m_lowered = ::syscall(SYS_capset, &m_header, lowered) == 0;
    }
    ~WithoutFileCapabilities()
    {
        if (m_lowered)
            ::syscall(SYS_capset, &m_header, m_saved);
    }
    // False only for root whose capabilities could not be lowered: there permissions do not bind.
    bool permissionsBind() const { return m_lowered || ::geteuid() != 0; }

    WithoutFileCapabilities(const WithoutFileCapabilities&) = delete;
    WithoutFileCapabilities& operator=(const WithoutFileCapabilities&) = delete;

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_lowered = false;
};

}  // namespace kt::test
