// Test access to the fake solver shim: configures its answer and reads what it recorded, through
// the control functions of the same loaded file the binding opens.
#pragma once

#include <string>

#include <QLibrary>
#include <QString>

#include <gtest/gtest.h>

#include "fake_ktsolver.h"

namespace kt::test {

class FakeShimControl {
public:
    explicit FakeShimControl(const QString& path = QStringLiteral(KT_FAKE_KTSOLVER))
        : m_library(path)
    {
        EXPECT_TRUE(m_library.load()) << m_library.errorString().toStdString();
        m_configure =
            reinterpret_cast<decltype(&fake_ktsolver_configure)>(m_library.resolve("fake_ktsolver_configure"));
        m_stats = reinterpret_cast<decltype(&fake_ktsolver_stats)>(m_library.resolve("fake_ktsolver_stats"));
    }

    void configure(FakeKtsolverMode mode, const std::string& response = {})
    {
        m_configure(
            mode, reinterpret_cast<const std::uint8_t*>(response.data()), static_cast<std::int64_t>(response.size()));
    }

    FakeKtsolverStats stats() const
    {
        FakeKtsolverStats result{};
        m_stats(&result);
        return result;
    }

private:
    QLibrary m_library;
    decltype(&fake_ktsolver_configure) m_configure = nullptr;
    decltype(&fake_ktsolver_stats) m_stats = nullptr;
};

}  // namespace kt::test
