// The remote trigger fires its macro when the remote-trigger relay passes on a request naming it.
// Its name is letters, digits and "-" (8 to 64 of them); a shared trigger's name is two such
// parts joined by "/" and is complete by itself, while an unshared one is qualified with this
// machine's remote identifier.
#pragma once

#include "Triggers/TBaseTrigger.h"

class TRemoteTrigger final : public TBaseTrigger
{
public:
    TRemoteTrigger();

    TriggerType GetTriggerType() const override { return kTriggerTypeRemote; }
    void SaveSubclassToDictionary(QVariantMap& dictionary) const override;
    void LoadSubclassFromDictionary(const QVariantMap& dictionary) override;
    long CompareWithSame(const TBaseTrigger& other) const override;
    std::unique_ptr<TBaseTrigger> Clone() const override;

    QString GetTriggerTypeDescription() const override;
    QString GetDescription() const override;
    QString GetShortDescription() const override;

    static bool IsNameValid(bool shared, const QString& name);

    // The name the relay knows the trigger by.
    QString GetFullName() const;
    // The parts of the full name before and after its "/".
    QString GetSharedName() const;
    QString GetLocalName() const;
    // The address a user calls to fire the trigger, with a value to fill in.
    QString GetExampleURL() const;
    static QString CombinedSharedAndLocalName(const QString& shared, const QString& local);
    bool GetShared() const { return mShared; }
    const QString& GetName() const { return mName; }
    void SetShared(bool shared) { mShared = shared; }
    void SetName(const QString& name) { mName = name; }

private:
    bool mShared = false;
    QString mName;
};
