// The saved choice between the front application and one specific application that keystroke,
// text-insertion, menu, window, file-manager-selection and quit actions and the application
// trigger carry, stored under two keys the caller chooses. It finds the application the choice
// names right now. Main thread.
#pragma once

#include <memory>

#include <optional>

#include <QVariantMap>

#include "MFramework/XApplicationIdentifier.h"

enum ApplicationTargetApplicationType : int32_t
{
    kApplicationTargetFront = 0,
    kApplicationTargetSpecific = 1,
};

class ApplicationTarget
{
public:
    ApplicationTarget() = default;
    ApplicationTarget(const ApplicationTarget&) = default;
    ApplicationTarget& operator=(const ApplicationTarget&) = default;
    virtual ~ApplicationTarget() = default;

    // Front and Specific write their name and the application's dictionary (empty for Front).
    virtual void SaveToDictionary(QVariantMap& dictionary, const QString& kindKey,
                                  const QString& applicationKey) const;
    // A missing or unrecognised kind loads as Front; Specific throws XException when the
    // application's dictionary is missing or not a dictionary.
    virtual void InitializeFromDictionary(const QVariantMap& dictionary, const QString& kindKey,
                                          const QString& applicationKey);

    ApplicationTargetApplicationType GetKind() const { return mKind; }
    void SetKind(ApplicationTargetApplicationType kind) { mKind = kind; }
    const XApplicationIdentifier& GetTargetApplication() const;
    void SetTargetApplication(const XApplicationIdentifier& application);

    int StrictCompareWithSame(const ApplicationTarget& other) const;
    bool SameSpecificApplication(const ApplicationTarget& other) const;
    // Specific: the running instance, background processes included; Front: the front application.
    std::optional<QVRRunningApplication> GetCurrentlyTargetedRunningApplication() const;
    // Front is always true, without asking for the front application.
    bool IsCurrentlyFrontApp() const;
    XApplicationIdentifier GetCurrentlyTargetedApplication() const;
    // Specific with an application: its icon; otherwise the built-in GenericApplication.
    XIcon GetXIcon() const;
    // Front: "Front Application"; Specific: the name without ".app", or "Unknown".
    QString GetDisplayName() const;

private:
    ApplicationTargetApplicationType mKind = kApplicationTargetFront;
    // Most targets are the front application, and a large macro file holds tens of thousands
    // of targets: the application is kept apart, shared by copies; none stands for the empty one.
    std::shared_ptr<const XApplicationIdentifier> mApplication;
};
