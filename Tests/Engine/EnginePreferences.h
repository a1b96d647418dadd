// Preferences for an engine started by a test.
#pragma once

#include <QVariantMap>

#include "Defines/QVPreferences.h"

namespace TestSupport
{
inline void WriteEnginePreferences(const QVariantMap& values)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        QVPreferences::Set(QVPreferences::PreferenceID{QString::fromLatin1(QVPreferences::kEngineDomain), it.key()},
                           it.value());
}
} // namespace TestSupport
