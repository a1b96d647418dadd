#include "Actions/InterfaceControl/APressButton.h"

#include "MFramework/AssistiveDevices.h"
#include "MFramework/XAXUIElement.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XErrorHandler.h"

namespace
{
const QString kButtonNameKey = QStringLiteral("ButtonName");
const QString kWaitForEnabledKey = QStringLiteral("WaitForEnabledButton");
const QString kAXActionKey = QStringLiteral("AXAction");
const QString kPress = QStringLiteral("AXPress");
} // namespace

QV_DEFINE_ACTION_MAKER(APressButton)
{
    Q_UNUSED(kind);
    return std::make_unique<APressButton>();
}

APressButton::APressButton() : mButtonName(qvr::localized(QStringLiteral("kUntitledButton"))) {}

APressButton::~APressButton()
{
    StopSearch();
}

const PlistFields<APressButton>& APressButton::Fields()
{
    static const PlistFields<APressButton> fields{};
    return fields;
}

void APressButton::SaveOtherKeys(QVariantMap& dictionary) const
{
    dictionary.insert(kButtonNameKey, mButtonName);
    if (mWaitForEnabled)
        dictionary.insert(kWaitForEnabledKey, true);
    if (mAXAction != kPress)
        dictionary.insert(kAXActionKey, mAXAction);
}

void APressButton::LoadOtherKeys(const QVariantMap& dictionary)
{
    const QVariant name = dictionary.value(kButtonNameKey);
    if (name.typeId() == QMetaType::QString)
        mButtonName = name.toString();
    else
        QVAssertFailed("newButtonName");
    const QVariant wait = dictionary.value(kWaitForEnabledKey);
    mWaitForEnabled = wait.typeId() == QMetaType::Bool && wait.toBool();
    const QVariant action = dictionary.value(kAXActionKey);
    mAXAction = action.typeId() == QMetaType::QString ? action.toString() : kPress;
}

void APressButton::CopyOtherMembers(const APressButton& from)
{
    QVAssertText(from.mToken.IsFinished(), "other.mToken == ThreadFinished::kNull");
    mButtonName = from.mButtonName;
    mWaitForEnabled = from.mWaitForEnabled;
    mAXAction = from.mAXAction;
    mSearchID = from.mSearchID;
    mFailureKey = from.mFailureKey;
}

QString APressButton::ActionToCodeName(const QString& axAction)
{
    static const std::pair<const char*, const char*> kNames[] = {{"AXPress", "Press"},
                                                                 {"AXShowMenu", "ShowMenu"},
                                                                 {"AXDecrement", "Decrement"},
                                                                 {"AXIncrement", "Increment"},
                                                                 {"AXCancel", "Cancel"}};
    for (const auto& [action, name] : kNames)
        if (axAction == QLatin1String(action))
            return QString::fromLatin1(name);
    QVAssertFailed("false");
    return QStringLiteral("Press");
}

QString APressButton::InternalGetActionDescriptionString() const
{
    const QString key = QStringLiteral("a%1Button_DescriptionFormat").arg(ActionToCodeName(mAXAction));
    const QString text = QVFormat(qvr::localized(key), mButtonName);
    if (!mWaitForEnabled)
        return text;
    return QVFormat(qvr::localized(QStringLiteral("aPressButton_WaitForEnabled_DescriptionFormat")), text);
}

QString APressButton::GetNewActionTitle() const
{
    return qvr::localized(mWaitForEnabled ? QStringLiteral("hkPressButtonWhenEnabledItem")
                                          : QStringLiteral("hkPressButtonItem"));
}

QStringList APressButton::GetAddActionByNameExtraSearchString() const
{
    return {QStringLiteral("push"), QStringLiteral("click")};
}

void APressButton::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    searchee.Add(mButtonName);
}

void APressButton::StartSearch()
{
    const QString name = TokenText::GetResult(mButtonName);
    mSearchID = QVUUIDString();
    mToken = ThreadFinishedActionToken();
    const unsigned long long token = mToken.Start();
    FindButton::Find(token, mSearchID, FindButton::kVaguelyEqual, name, true, this);
}

void APressButton::StopSearch()
{
    mToken.AbandonToken();
    FindButton::Abandon(mSearchID);
    mSearchID.clear();
}

float APressButton::DoAction()
{
    float timeSaved = 0;
    const QString name = TokenText::GetResult(mButtonName, {.timeSaved = &timeSaved});
    Q_UNUSED(name);
    mFailureKey.clear();
    if (!AssistiveDevices::Enabled())
    {
        ThisActionFailed(QVFormat(qvr::localized(QStringLiteral("PressButtonRequiresAccess")), mButtonName));
        return timeSaved;
    }
    StartSearch();
    return timeSaved;
}

void APressButton::FindButtonResult(const std::optional<Platform::AccessibleElement>& element,
                                    bool sawDisabled)
{
    StopSearch();
    if (element)
    {
        const XAXUIElement control(*element);
        // The wrapper logs a refusal.
        int status = control.PerformAction(mAXAction);
        // A press the application answers only when a dialog it opened closes is done.
        if (status == Platform::kAXErrorCannotComplete || status == Platform::kAXErrorAttributeUnsupported)
            status = 0;
        QVAssertText(status == 0, "err == 0 ");
        return;
    }
    if (!mWaitForEnabled)
    {
        mFailureKey =
            sawDisabled ? QStringLiteral("PressButtonDisabled") : QStringLiteral("PressButtonButtonNotFound");
        return;
    }
    QVLog("FindButtonWaiting", "Press Button searches again for %@", mButtonName);
    StartSearch();
}

// Waiting for an enabled control does not wait out an application that does not answer: the
// failed read is the action's failure (the wrapper logged it with the element).
void APressButton::FindButtonReadFailed(const QString& message)
{
    Q_UNUSED(message);
    StopSearch();
    mFailureKey = QStringLiteral("PressButtonStateUnreadable");
}

bool APressButton::IsActionCompleted()
{
    if (!mFailureKey.isEmpty())
    {
        const QString key = std::exchange(mFailureKey, QString());
        ThisActionFailed(QVFormat(qvr::localized(key), mButtonName));
        return true;
    }
    return mToken.IsFinished();
}

void APressButton::ActionAborted()
{
    StopSearch();
}

QStringList APressButton::ActionsToDisplayedNames(const QStringList& axActions)
{
    static const std::pair<const char*, const char*> kNames[] = {
        {"AXPress", "Press"},         {"AXShowMenu", "Show Menu"}, {"AXDecrement", "Decrement"},
        {"AXIncrement", "Increment"}, {"AXCancel", "Cancel"},
    };
    QStringList names;
    for (const auto& [action, name] : kNames)
        if (axActions.contains(QLatin1String(action)))
            names << QString::fromLatin1(name);
    return names;
}
