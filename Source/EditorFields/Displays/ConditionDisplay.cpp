#include "EditorFields/Displays/ConditionDisplay.h"

#include "Actions/ControlFlow/AIfThenElse.h"
#include "Actions/EngineControl/ASendMessageToEditor.h"
#include "Actions/Framework/HActionList.h"
#include "Conditions/CConditionList.h"
#include "Defines/QVPreferences.h"
#include "HIFramework/QVViewExtensions.h"
#include "EditorKit/MacrosWindowSelector.h"
#include "Platform/QVFormat.h"
#include "Utility/Colors/NamedColors.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"

namespace
{
const char* const kLogCategory = "UpdateConditionDisplay";
const QString kMessageResponse = QStringLiteral("QV_MessageResponse");
const QString kPerformLaunchActions = QStringLiteral("QV_PerformLaunchActions");
} // namespace

ConditionDisplay::ConditionDisplay() = default;

ConditionDisplay::~ConditionDisplay()
{
    clearUID();
    XNotificationCenter::RemoveEveryCocoaObserver(this);
}

void ConditionDisplay::setDelegate(ConditionDisplayProtocol* delegate)
{
    clearUID();
    mDelegate = delegate;
    if (!delegate)
        removeNotifications();
}

void ConditionDisplay::installNotifications()
{
    if (i_installedNotifications)
        return;
    i_installedNotifications = true;
    XNotificationCenter::AddCocoaObserver(
        this, [this](const XNotification& notification) { notificationsMessageResponse(notification); },
        kMessageResponse);
    XNotificationCenter::AddCocoaObserver(
        this, [this](const XNotification&) { clearUID(); }, kPerformLaunchActions);
}

void ConditionDisplay::removeNotifications()
{
    if (!i_installedNotifications)
        return;
    i_installedNotifications = false;
    XNotificationCenter::RemoveCocoaObserver(this, kMessageResponse);
    XNotificationCenter::RemoveCocoaObserver(this, kPerformLaunchActions);
}

void ConditionDisplay::clearUID()
{
    if (!i_uid)
        return;
    XNotificationCenter::PostNotification(QStringLiteral("QV_CancelExecution"),
                                          QVariantMap{{QStringLiteral("TrackingID"), *i_uid}});
    i_uid.reset();
}

void ConditionDisplay::setDisplayMessage(const QString& text)
{
    if (!i_display)
        return;
    i_display->setStringValue(text);
    i_display->setTextColor(NamedColors::textDull().Resolve());
}

void ConditionDisplay::updateConditionDisplay()
{
    const QString uidText = i_uid.value_or(QString());
    QVLog(kLogCategory, "updateConditionDisplay %@ %@ uid %@", QString(), QString(), uidText);
    if (!QVPreferences::GetBoolean(QVPreferences::kEvaluateConditionResultsID, true))
    {
        if (!i_haveSetToNoEvaluate)
        {
            QVLog(kLogCategory, "updateConditionDisplay clear to (click for result) %@ %@", QString(), QString());
            setDisplayMessage(qvr::localized(u"(click for result)"_qs));
            i_haveSetToNoEvaluate = true;
            i_haveInitializedDisplayMessage = false;
            clearUID();
        }
        return;
    }
    if (i_haveSetToNoEvaluate)
    {
        i_haveSetToNoEvaluate = false;
        i_haveInitializedDisplayMessage = false;
    }
    if (!i_haveInitializedDisplayMessage)
    {
        QVLog(kLogCategory, "updateConditionDisplay clear to (currently maybe) %@ %@", QString(), QString());
        setDisplayMessage(qvr::localized(u"(currently maybe)"_qs));
        i_haveInitializedDisplayMessage = true;
    }
    if (i_uid)
        return;
    const bool hidden = !i_display || qvr::isHiddenOrHasHiddenAncestorOrIsNotInWindow(i_display);
    const bool outOfSight = !i_display || qvr::tzn_visibleRectIsEmpty(i_display);
    if (!mDelegate || hidden || outOfSight)
    {
        QVLog(kLogCategory,
              "updateConditionDisplay ignoring %@ %@ uid %@ isHiddenOrHasHiddenAncestorOrIsNotInWindow %d "
              "tzn_visibleRectIsEmpty %d",
              QString(), QString(), uidText, int(hidden), int(outOfSight));
        return;
    }
    const CConditionList* conditions = mDelegate->conditionDisplayConditionList(this);
    if (!conditions)
    {
        QVLog(kLogCategory,
              "updateConditionDisplay no clist %@ %@ uid %@ isHiddenOrHasHiddenAncestorOrIsNotInWindow %d "
              "tzn_visibleRectIsEmpty %d",
              QString(), QString(), uidText, int(hidden), int(outOfSight));
        return;
    }
    if (conditions->GetCount() == 0)
    {
        QVLog(kLogCategory, "updateConditionDisplay set (%@) %@ %@", i_emptyConditionMessage, QString(), QString());
        setDisplayMessage(QVFormat("(%@)", i_emptyConditionMessage));
        return;
    }
    installNotifications();
    i_uid = QVUUIDString();
    QVLog(kLogCategory, "updateConditionDisplay test condition %@ %@ uid %@", QString(), QString(), *i_uid);
    // The posted action holds a copy of the conditions: the owner may change its own meanwhile.
    AIfThenElse test;
    test.GetConditions() = *conditions;
    test.GetThenActionList()->AppendAction(std::make_unique<ASendMessageToEditor>(*i_uid, QStringLiteral("1")));
    test.GetElseActionList()->AppendAction(std::make_unique<ASendMessageToEditor>(*i_uid, QStringLiteral("0")));
    HActionList::DoActionQuietly(test);
}

void ConditionDisplay::notificationsMessageResponse(const XNotification& notification)
{
    if (!i_uid)
        return;
    const QVariantMap info = notification.userInfo.value_or(QVariantMap());
    const std::optional<QString> uid = PlistString(info.value(QStringLiteral("MessageUID")));
    if (uid != i_uid)
    {
        QVLog(kLogCategory, "notificationsMessageResponse not correct uid %@ %@ uid %@ notification uid %@", QString(),
              QString(), *i_uid, uid.value_or(QString()));
        return;
    }
    QVLog(kLogCategory, "notificationsMessageResponse for condition %@ %@ uid %@", QString(), QString(), *i_uid);
    i_uid.reset();
    if (!mDelegate)
    {
        QVLog(kLogCategory, "notificationsMessageResponse no delegate %@ %@", QString(), QString());
        return;
    }
    if (PlistString(info.value(QStringLiteral("MessageResult"))) == QStringLiteral("1"))
    {
        QVLog(kLogCategory, "updateConditionDisplay set (currently true) %@ %@", QString(), QString());
        setDisplayMessage(qvr::localized(u"(currently true)"_qs));
    }
    else
    {
        QVLog(kLogCategory, "updateConditionDisplay set (currently false) %@ %@", QString(), QString());
        setDisplayMessage(qvr::localized(u"(currently false)"_qs));
    }
}

void ConditionDisplay::toggleEvaluateConditionResultsWithSheet(QObject* sender)
{
    auto* view = qobject_cast<QVView*>(sender);
    if (!view)
        return;
    MacrosWindowSelector::FromWeakWindow(view->qvWindow()).toggleEvaluateConditionResultsWithSheet();
}
