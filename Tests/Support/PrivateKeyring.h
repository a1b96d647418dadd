// A keyring of the test process's own: gnome-keyring-daemon serving the Secret Service on the
// private session bus, its login keyring made and unlocked at start with a password only the
// test knows, under the test's HOME. Started on first use, stopped at exit.
#pragma once

namespace TestSupport
{
// False where the daemon cannot be started or does not take the bus name.
bool PrivateKeyring();
} // namespace TestSupport

// In SetUp or a test body: starts the private bus and keyring, or skips (fails under CI).
#define QV_REQUIRE_PRIVATE_KEYRING()                                                                         \
    do                                                                                                       \
    {                                                                                                        \
        QV_REQUIRE_PRIVATE_BUS();                                                                            \
        if (!::TestSupport::PrivateKeyring())                                                                \
        {                                                                                                    \
            if (::TestSupport::RequiresPrivateBus())                                                         \
                GTEST_FAIL() << "no gnome-keyring-daemon, and CI=true requires it";                          \
            else                                                                                             \
                GTEST_SKIP() << "no gnome-keyring-daemon";                                                   \
        }                                                                                                    \
    } while (false)
