// The editor's calls of the push-message service (the address is the PushoverAPIAddress
// setting): checking an application token, a user key and its devices, and the service's sound
// list, which is kept in the PushoverSounds setting (a built-in list until one is fetched).
// Results come back as the in-process notification QV_ValidatePushoverResult {UUID, Valid,
// Devices}, posted on the main thread; inputs that cannot be valid are answered at once without
// a request. Replies are read up to 64 KiB and parsed as JSON; tokens and keys are masked in the
// log. Callers are on the main thread.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include <QMetaType>
#include <QString>
#include <QStringList>

struct PushoverSound
{
    int32_t i_sortorder = 0;
    QString i_code; // empty: the action's default (the engine sends no sound)
    QString i_title;

    // By sort order, then title without regard to case.
    bool compare(const PushoverSound& other) const;
    QString description() const;
};
Q_DECLARE_METATYPE(PushoverSound)

namespace QVPushover
{

inline const QString kValidatePushoverResultNotification = QStringLiteral("QV_ValidatePushoverResult");

void ValidateToken(const QString& uuid, const QString& token);
void ValidateUser(const QString& uuid, const QString& token, const QString& user, const QString& device);
void UpdateSounds(const QString& uuid, const QString& token);
std::vector<PushoverSound> ListSounds();

// The reply's integer "status": -1 without an object, -2 without "status", -3 when it is no number.
int JSONStatusFromDictionary(const std::optional<nlohmann::json>& reply);
// A list of at least 10 string codes with string titles.
bool ValidateSoundPref(const nlohmann::json& object);
// The built-in list as the setting stores it.
QString DefaultSoundsText();

// Tests: as at the start of a run (no list fetched yet).
void ResetForTesting();

} // namespace QVPushover
