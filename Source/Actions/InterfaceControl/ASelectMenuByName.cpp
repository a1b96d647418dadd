#include "Actions/InterfaceControl/ASelectMenuByName.h"

#include "Actions/Executor/HExecuteActionListManager.h"
#include "Actions/InterfaceControl/ASelectMenuItem.h"
#include "MFramework/AssistiveDevices.h"
#include "MFramework/XAXApplicationElement.h"
#include "MFramework/XAXMenuBar.h"
#include "MFramework/XAXMenuItemElement.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/QVRRunningApplication.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XRunningApplicationsList.h"

namespace
{
const QString kTargetingTypeKey = QStringLiteral("TargetingType");
const QString kTargetApplicationKey = QStringLiteral("TargetApplication");
const QString kPromptUIDKey = QStringLiteral("PromptUID");
const QString kInitialSearchKey = QStringLiteral("InitialSearch");
const QString kWindowWidthKey = QStringLiteral("WindowWidth");
const QString kSortKey = QStringLiteral("Sort");
const QString kFullPathKey = QStringLiteral("FullPath");

QString Localized(const char* key)
{
    return qvr::localized(QString::fromLatin1(key));
}

// The application's menu bar, or the message why there is none.
QString MenuBarOf(const QVRRunningApplication& application, const QString& name, XAXMenuBar& menuBar)
{
    const XAXApplicationElement element(application);
    if (element.IsEmpty())
        return QVFormat(Localized("SelectMenuByNameApplicationNotFound"), name);
    menuBar = element.GetMenuBar();
    if (menuBar.IsEmpty())
        return QVFormat(Localized("SelectMenuByNameBarNotFound"), name);
    return {};
}
} // namespace

QV_DEFINE_ACTION_MAKER(ASelectMenuByName)
{
    Q_UNUSED(kind);
    return std::make_unique<ASelectMenuByName>();
}

ASelectMenuByName::ASelectMenuByName() : mPromptUID(QVUUIDString()) {}

ASelectMenuByName::~ASelectMenuByName()
{
    DropWindow();
}

const PlistFields<ASelectMenuByName>& ASelectMenuByName::Fields()
{
    static const PlistFields<ASelectMenuByName> fields{};
    return fields;
}

void ASelectMenuByName::SaveOtherKeys(QVariantMap& dictionary) const
{
    mTarget.SaveToDictionary(dictionary, kTargetingTypeKey, kTargetApplicationKey);
    dictionary.insert(kPromptUIDKey, mPromptUID);
    if (!mInitialSearch.isEmpty())
        dictionary.insert(kInitialSearchKey, mInitialSearch);
    ByNameWidth::SaveToDictionary(dictionary, mWidth, kWindowWidthKey);
    if (!mSort)
        dictionary.insert(kSortKey, false);
    if (!mFullPath)
        dictionary.insert(kFullPathKey, false);
}

void ASelectMenuByName::LoadOtherKeys(const QVariantMap& dictionary)
{
    mTarget.InitializeFromDictionary(dictionary, kTargetingTypeKey, kTargetApplicationKey);
    const QVariant uid = dictionary.value(kPromptUIDKey);
    if (uid.typeId() == QMetaType::QString)
        mPromptUID = uid.toString();
    else
        QVAssertFailed("newUID");
    const QVariant search = dictionary.value(kInitialSearchKey);
    mInitialSearch = search.typeId() == QMetaType::QString ? search.toString() : QString();
    mWidth = ByNameWidth::InitializeFromDictionary(dictionary, kWindowWidthKey);
    const QVariant sort = dictionary.value(kSortKey);
    mSort = !(sort.typeId() == QMetaType::Bool && !sort.toBool());
    const QVariant fullPath = dictionary.value(kFullPathKey);
    mFullPath = !(fullPath.typeId() == QMetaType::Bool && !fullPath.toBool());
}

void ASelectMenuByName::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    searchee.Add(mInitialSearch);
    searchee.Add(mTarget.GetDisplayName());
}

QStringList ASelectMenuByName::GetAddActionByNameExtraSearchString() const
{
    return {QStringLiteral("ask"), QStringLiteral("choose"), QStringLiteral("select")};
}

void ASelectMenuByName::DropWindow()
{
    if (mWindow)
        mWindow->ActionDestroyed();
    mWindow.reset();
}

float ASelectMenuByName::DoAction()
{
    mAnswerPath.reset();
    mAskedToActivate = false;
    if (!AssistiveDevices::Enabled())
    {
        ThisActionFailed(Localized("SelectMenuByNameItemRequiresAccess"));
        return 5;
    }
    mWasFrontApp = XRunningApplicationsList::GetApplication(1);
    const std::optional<QVRRunningApplication> application = mTarget.GetCurrentlyTargetedRunningApplication();
    if (!application)
    {
        ThisActionFailed(
            QVFormat(Localized("SelectMenuByNameApplicationNotFoundApp"), mTarget.GetDisplayName()));
        return 5;
    }
    if (mWasFrontApp && *mWasFrontApp == *application)
        mWasFrontApp.reset();
    else
        application->activateOneWindow();
    XAXMenuBar menuBar;
    if (const QString error = MenuBarOf(*application, mTarget.GetDisplayName(), menuBar); !error.isEmpty())
    {
        ThisActionFailed(error);
        return 5;
    }
    const std::optional<QList<QStringList>> paths = menuBar.FindAllMenuPaths();
    if (!paths)
    {
        ThisActionFailed(Localized("SelectMenuByNameNoneFound"));
        return 5;
    }
    const QString search = TokenText::GetResult(mInitialSearch);
    auto window =
        HEngineWindows::Get().NewSelectMenuByNameWindow(*paths, search, mWidth, mSort, mFullPath, mPromptUID);
    if (!window)
    {
        ThisActionFailed(window.error());
        return 5;
    }
    mWindow = std::move(*window);
    return 5;
}

bool ASelectMenuByName::SelectAnswer()
{
    const std::optional<QVRRunningApplication> application = mTarget.GetCurrentlyTargetedRunningApplication();
    if (!application)
    {
        mAnswerPath.reset();
        ThisActionFailed(
            QVFormat(Localized("SelectMenuByNameApplicationNotFoundApp"), mTarget.GetDisplayName()));
        return true;
    }
    // The chosen item is selected in the application the user chose it from, once the
    // window has given the keyboard back to it.
    if (!mAskedToActivate)
    {
        application->activateOneWindow();
        mAskedToActivate = true;
    }
    if (!application->isActive())
        return false;
    const QStringList path = *std::exchange(mAnswerPath, std::nullopt);
    XAXMenuBar menuBar;
    QString error = MenuBarOf(*application, mTarget.GetDisplayName(), menuBar);
    if (error.isEmpty())
    {
        QVLog("SelectMenu", "PerformMenu on %@ path %@", menuBar.Description(), QVariant(path));
        const XAXMenuItemElement item(menuBar.CopyMenuItemWithPath(path));
        const QVResult<bool> enabled = item.IsEmpty() ? QVResult<bool>(false) : item.ReadIsEnabled(true);
        if (item.IsEmpty())
            error = Localized("SelectMenuByNameItemNotFound");
        else if (!enabled)
            error = QVFormat(Localized("SelectMenuByNameItemStateUnreadable"),
                             item.GetTitle(std::nullopt).value_or(QStringLiteral("Unknown")));
        else if (!*enabled)
            error = QVFormat(Localized("SelectMenuByNameItemDisabled"),
                             item.GetTitle(std::nullopt).value_or(QStringLiteral("Unknown")));
        else
        {
            if (const int status = ASelectMenuItem::PressMenuItem(item); status != 0)
                error = QVFormat(Localized("SelectMenuByNameItemFailed"), status);
        }
        QVLog("SelectMenu", "PerformMenu Result is %@", error);
    }
    if (!error.isEmpty())
        ThisActionFailed(error);
    return true;
}

bool ASelectMenuByName::IsActionCompleted()
{
    if (mWindow)
    {
        if (!mWindow->IsComplete())
            return false;
        if (mWindow->Good())
        {
            mAnswerPath = mWindow->AnswerMenuPath();
            HExecuteActionListManager::SetExecutingSelectMenuByNameText(mWindow->AnswerText());
        }
        else
            ThisActionFailed(QStringLiteral("Select Menu By Name was cancelled"));
        mWindow.reset();
    }
    if (mAnswerPath && !SelectAnswer())
        return false;
    if (mWasFrontApp)
        std::exchange(mWasFrontApp, std::nullopt)->activateOneWindow();
    return true;
}

void ASelectMenuByName::ActionAborted()
{
    DropWindow();
    mAnswerPath.reset();
    mWasFrontApp.reset();
}

void ASelectMenuByName::UpdateForPasteOrAdd()
{
    HBaseAction::UpdateForPasteOrAdd();
    mPromptUID = QVUUIDString();
}
