// Open a File, Folder or Application: one path with its default application or a chosen one
// (one that cannot be found leaves it to the default), then a short settling delay.
#pragma once

#include <memory>
#include <optional>

#include <QString>

#include "Actions/Framework/HActionOf.h"
#include "MFramework/XApplicationIdentifier.h"
#include "XCAF/XPlistFields.h"

class AOpen1File : public HActionOf<AOpen1File, HActionType::Open1File>
{
public:
    AOpen1File() = default;

    float DoAction() override;
    bool IsActionCompleted() override;
    void ActionAborted() override;
    QString InternalGetActionDescriptionString() const override;
    XIcon GetActionDescriptionXIcon() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;

    virtual bool IsDefaultApplication() const { return mDefaultApplication; }
    virtual void SetIsDefaultApplication(bool useDefault) { mDefaultApplication = useDefault; }
    virtual XApplicationIdentifier GetApplication() const { return mApplication; }
    virtual void SetApplication(const XApplicationIdentifier& application) { mApplication = application; }

    void SetPath(const QString& path) { mPath = path; }
    const QString& GetPath() const { return mPath; }

private:
    friend HActionOf;
    static const PlistFields<AOpen1File>& Fields();
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);
    void CopyOtherMembers(const AOpen1File& from);

    QString mPath;
    bool mDefaultApplication = true;
    XApplicationIdentifier mApplication;
    double mStart = 0;
    double mDelay = 0.25;
    QString mOpenedPath;
    std::shared_ptr<std::optional<bool>> mHanded;
};
