#include "Recording/QMRecorderDomain.h"

#include <vector>

#include "Actions/ControlFlow/ASemaphore.h"
#include "Actions/Framework/HBaseAction.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroSerializedObject.h"
#include "Recording/QMRecordedActionLists.h"
#include "XCAF/XErrorHandler.h"

namespace
{

const QString kRecordedAction = QStringLiteral("QV_RecordedAction");
const QString kStopAllRecording = QStringLiteral("QV_StopAllRecording");

std::vector<std::unique_ptr<QMRecorder>> gRecorders;

class StopRecordingObserver final : public XNotificationCenter
{
public:
    StopRecordingObserver() { AddObserver(kStopAllRecording); }
    ~StopRecordingObserver() override { RemoveEveryObserver(); }

    void NotificationCallback(const QString& name, const std::optional<QVariantMap>&) override
    {
        QVAssert(name == kStopAllRecording);
        if (name == kStopAllRecording)
            QMRecorderDomain::StopAllRecorders();
    }
};

std::unique_ptr<StopRecordingObserver> gStopRecordingObserver;

} // namespace

std::unique_ptr<QMRecorder> QMRecorder::Create(const QString& uid)
{
    return std::make_unique<QMRealRecorder>(uid);
}

QMRealRecorder::QMRealRecorder(const QString& uid) : mUID(uid)
{
    // Two playbacks of one quick macro must never interleave.
    auto semaphore = std::make_unique<ASemaphore>();
    semaphore->SetSemaphoreName(QVFormat("Quick Record %@", mUID));
    mActions.AppendAction(std::move(semaphore));
    AddObserver(kRecordedAction);
    XNotificationCenter::PostNotification(QStringLiteral("QV_StartRecording"),
                                          QVariantMap{{QStringLiteral("CountDown"), false}}, true);
}

QMRealRecorder::~QMRealRecorder()
{
    RemoveObserver(kRecordedAction);
    XNotificationCenter::PostNotification(QStringLiteral("QV_StopRecording"), std::nullopt, true);
    QMRecordedActionLists::SetActions(mUID, mActions);
    if (MMacro* macro = MMacroSerializedObject::FindMacroByUID(mUID))
    {
        if (auto list = macro->GetActionList())
            list->ReplaceWithActionsTakenFrom(mActions);
    }
}

void QMRealRecorder::NotificationCallback(const QString& name, const std::optional<QVariantMap>& userInfo)
{
    if (name != kRecordedAction)
    {
        QVLog("always", "Quick macro recorder got unexpected notification %@", name);
        QVAssertText(false, "QV_RecordedAction");
        return;
    }
    const QVariant plist = userInfo ? userInfo->value(QStringLiteral("Action")) : QVariant();
    if (!plist.isValid())
    {
        QVAssertText(false, "Recorded action without its \"Action\"");
        return;
    }
    std::unique_ptr<HBaseAction> action;
    try
    {
        action = HBaseAction::CreateFromPropertyList(plist);
    }
    catch (const std::exception& e)
    {
        QVLog("always", "Recorded action could not be created: %@", QString::fromUtf8(e.what()));
        QVAssertText(false, "Recorded action could not be created");
        return;
    }
    if (!action)
    {
        QVAssertText(false, "Recorded action could not be created");
        return;
    }
    if (!mActions.IsEmpty())
    {
        const qsizetype last = mActions.Count() - 1;
        if (auto merged = mActions.GetAction(last)->Merge(*action))
        {
            mActions.SetActionAtIndex(last, std::move(merged));
            return;
        }
    }
    mActions.AppendAction(std::move(action));
}

void QMRecorderDomain::Start()
{
    QVAssertText(!gStopRecordingObserver, "!gStopRecordingObserver");
    if (gStopRecordingObserver)
        return;
    gStopRecordingObserver = std::make_unique<StopRecordingObserver>();
}

void QMRecorderDomain::Stop()
{
    StopAllRecorders();
    gStopRecordingObserver.reset();
}

void QMRecorderDomain::StopAllRecorders()
{
    // Taken out first: a recorder stopping posts notifications that may come back here.
    auto recorders = std::move(gRecorders);
    gRecorders.clear();
    for (auto& recorder : recorders)
        recorder.reset();
}

void QMRecorderDomain::ToggleRecorder(const QString& uid)
{
    QVAssert(!uid.isNull());
    if (uid.isNull())
        return;
    for (auto it = gRecorders.begin(); it != gRecorders.end(); ++it)
    {
        if ((*it)->GetUID() == uid)
        {
            auto recorder = std::move(*it);
            gRecorders.erase(it);
            recorder.reset();
            return;
        }
    }
    gRecorders.push_back(QMRecorder::Create(uid));
}

bool QMRecorderDomain::IsRecording(const QString& uid)
{
    for (const auto& recorder : gRecorders)
        if (recorder->GetUID() == uid)
            return true;
    return false;
}
