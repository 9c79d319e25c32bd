#include "kt01/services/auth/secret_store.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusError>

#include "kt01/solver_cpsat/wait_for_task.h"

namespace kt {
namespace {

// Without a session bus qtkeychain says only "Unknown error"; the store's error says why.
TEST(KeychainSecretStoreTest, AnUnreachableKeychainSaysWhy)
{
    // With a display or a bus address, asking for the bus may start one or reach a real keyring.
    if (qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "a session bus may be reachable here";
    const QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_FALSE(bus.isConnected());
    KeychainSecretStore store(QStringLiteral("Kestrune Timetable tests"));
    for (int call = 0; call < 2; ++call) {
        SCOPED_TRACE(call == 0 ? "read" : "write");
        try {
            if (call == 0)
                static_cast<void>(test::waitForTask(store.read(QStringLiteral("k"))));
            else
                test::waitForTask(store.write(QStringLiteral("k"), QStringLiteral("v")));
            ADD_FAILURE() << "the keychain answered without a session bus";
        } catch (const SecretStoreError& error) {
            EXPECT_TRUE(error.message().contains(bus.lastError().message())) << error.message().toStdString();
            EXPECT_FALSE(bus.lastError().message().isEmpty());
        }
    }
}

}  // namespace
}  // namespace kt
