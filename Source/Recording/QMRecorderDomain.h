// Quick macros: the first run of a quick-macro action starts a recorder under its UID, the
// second stops it, stores what it collected and installs it into the hidden macro of that UID.
#pragma once

#include <memory>

#include <QString>

#include "Actions/Framework/HActionList.h"
#include "XCAF/XNotificationCenter.h"

class QMRecorder
{
public:
    virtual ~QMRecorder() = default;
    virtual QString GetUID() const = 0;

    static std::unique_ptr<QMRecorder> Create(const QString& uid);
};

// Collects every "QV_RecordedAction" while it lives; destroying it saves and installs them.
class QMRealRecorder final : public QMRecorder, public XNotificationCenter
{
public:
    explicit QMRealRecorder(const QString& uid);
    ~QMRealRecorder() override;

    QString GetUID() const override { return mUID; }
    void NotificationCallback(const QString& name, const std::optional<QVariantMap>& userInfo) override;

    const HActionList& Actions() const { return mActions; }

private:
    QString mUID;
    HActionList mActions;
};

class QMRecorderDomain
{
public:
    // Engine launch and termination.
    static void Start();
    static void Stop();
    // Before the macro file is loaded or reloaded.
    static void StopAllRecorders();
    // Stops the recorder of `uid` when it runs, else starts one.
    static void ToggleRecorder(const QString& uid);
    static bool IsRecording(const QString& uid);
};
