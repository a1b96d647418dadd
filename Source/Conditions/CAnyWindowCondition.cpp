#include "Conditions/CAnyWindowCondition.h"

#include "Conditions/ConditionDesktop.h"
#include "Conditions/WindowConditionApplication.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kOperatorKey = QStringLiteral("AnyWindowConditionType");
const QString kTitleKey = QStringLiteral("AnyWindowTitle");
} // namespace

void CAnyWindowCondition::SaveSubclassToDictionary(QVariantMap& dictionary) const
{
    mOperator.SaveToDictionary(dictionary, kOperatorKey);
    dictionary.insert(kTitleKey, mTitle);
    WindowConditionApplication::Save(mIsFrontApplication, mApplication, dictionary);
}

void CAnyWindowCondition::LoadSubclassFromDictionary(const QVariantMap& dictionary)
{
    mOperator.LoadFromDictionary(dictionary, kOperatorKey, kGenericConditionContains);
    mTitle = PlistString(dictionary.value(kTitleKey)).value_or(QString());
    WindowConditionApplication::Load(dictionary, mIsFrontApplication, mApplication);
}

int CAnyWindowCondition::CompareWithSame(const CBaseCondition& base) const
{
    const auto& other = static_cast<const CAnyWindowCondition&>(base);
    return ConditionSupport::CompareValue(int32_t(mOperator.GetType()), int32_t(other.mOperator.GetType()));
}

bool CAnyWindowCondition::ConditionTrue()
{
    const auto process = ConditionDesktop::TargetProcess(mIsFrontApplication, mApplication);
    if (!process)
    {
        ConditionDesktop::LogUnreadable("Any window", process.error());
        return false;
    }
    // No application, no windows: false for every operator.
    if (!*process)
        return false;
    const auto windows = ConditionDesktop::GoodWindows(**process);
    if (!windows)
    {
        ConditionDesktop::LogUnreadable("Any window", windows.error());
        return false;
    }
    QVLog("AnyWindowCondition", "Got window list with %ld items", long(windows->size()));
    const bool pattern = mOperator.GetType() == kGenericConditionMatches ||
                         mOperator.GetType() == kGenericConditionDoesNotMatch;
    const QString value = ConditionSupport::ExpandTokens(mTitle, !pattern);
    QVLog("AnyWindowCondition", "Look for %@", value);
    for (const Platform::DesktopWindow& window : *windows)
    {
        QVLog("AnyWindowCondition", "Check window title %@", window.title.value_or(QStringLiteral("(null)")));
        if (!window.title)
            continue;
        if (mOperator.WindowTitleConditionMatches(window.title, value, false, false))
        {
            QVLog("AnyWindowCondition", "Found window with title %@", *window.title);
            return true;
        }
    }
    return false;
}

QString CAnyWindowCondition::GetConditionTypeSortDescription() const
{
    return QStringLiteral("Window ") + GetConditionTypeDescription();
}

QString CAnyWindowCondition::GetDescription() const
{
    const QString value = mOperator.GetDescription(mTitle, 0, GenericCondition::kAddNothing);
    if (mIsFrontApplication)
        return ConditionSupport::LocalizedFormat("cAnyWindow_LongDescription_TitleFrontFormat", value);
    QString name = mApplication.GetName();
    if (name.endsWith(QLatin1String(".app")))
        name.chop(4);
    return ConditionSupport::LocalizedFormat("cAnyWindow_LongDescription_TitleSpecificFormat", name, value);
}
