#include "Conditions/CFrontWindowCondition.h"

#include "Conditions/ConditionDesktop.h"
#include "Conditions/WindowConditionApplication.h"
#include "XCAF/XErrorHandler.h"

namespace
{
const QString kTypeKey = QStringLiteral("FrontWindowConditionType");
const QString kTitleKey = QStringLiteral("FrontWindowTitle");
} // namespace

void CFrontWindowCondition::SaveSubclassToDictionary(QVariantMap& dictionary) const
{
    mWindowCondition.SaveToDictionary(dictionary, kTypeKey, kTitleKey);
    WindowConditionApplication::Save(mIsFrontApplication, mApplication, dictionary);
}

void CFrontWindowCondition::LoadSubclassFromDictionary(const QVariantMap& dictionary)
{
    mWindowCondition.InitializeFromDictionary(dictionary, kTypeKey, kTitleKey, kFrontWindowExists);
    WindowConditionApplication::Load(dictionary, mIsFrontApplication, mApplication);
}

int CFrontWindowCondition::CompareWithSame(const CBaseCondition& base) const
{
    const auto& other = static_cast<const CFrontWindowCondition&>(base);
    return mWindowCondition.CompareWithSame(other.mWindowCondition);
}

bool CFrontWindowCondition::ConditionTrue()
{
    const auto process = ConditionDesktop::TargetProcess(mIsFrontApplication, mApplication);
    if (!process)
    {
        ConditionDesktop::LogUnreadable("Front window", process.error());
        return false;
    }
    std::optional<Platform::DesktopWindow> window;
    if (*process)
    {
        auto found = ConditionDesktop::FocusedOrMainWindow(**process);
        if (!found)
        {
            ConditionDesktop::LogUnreadable("Front window", found.error());
            return false;
        }
        window = std::move(*found);
    }
    std::optional<QString> title;
    bool fullScreen = false;
    if (window)
    {
        title = window->title.value_or(QStringLiteral(""));
        fullScreen = window->fullScreen;
    }
    QVLog("FrontWindowCondition", "Title is %@ fullscreen %d", title.value_or(QStringLiteral("(null)")),
          fullScreen ? 1 : 0);
    return mWindowCondition.IsAllowedForWindow(title, fullScreen);
}

QString CFrontWindowCondition::GetConditionTypeSortDescription() const
{
    return QStringLiteral("Window ") + GetConditionTypeDescription();
}

QString CFrontWindowCondition::GetDescription() const
{
    const QByteArray key = QByteArray("cFrontWindow_LongDescription_") +
                           MFrontWindowCondition::kTypeNames[int(mWindowCondition.GetType())];
    return ConditionSupport::LocalizedFormat(key.constData(), mWindowCondition.GetTitle());
}
