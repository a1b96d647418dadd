// The window's side of its back/forward history and its recently edited and executed macro
// controls: it tells them the macro it shows and selects the macro they choose.
#include <memory>

#include "HIFramework/QVSegmentedControl.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroSerializedObject.h"
#include "MacrosWindow/MacroHistoryController.h"
#include "MacrosWindow/MacrosWindowController.h"
#include "MacrosWindow/RecentMacrosController.h"

namespace
{
class MacrosWindowRecentDelegate final : public RecentMacrosControllerDelegate,
                                         public RecentUsedMacrosControllerDelegate,
                                         public MacroHistoryControllerProtocol
{
public:
    explicit MacrosWindowRecentDelegate(MacrosWindowController* window) : mWindow(window) {}

    std::optional<QString> recentMacrosControllerCurrentMacro() override { return mWindow->singleMacroSelectionUID(); }
    void recentMacrosControllerSelectMacroUID(const QString& uid) override { Select(uid); }
    void recentUsedMacrosControllerSelectMacroUID(const QString& uid) override { Select(uid); }
    void macroHistoryControllerSelectMacroUID(const QString& uid) override
    {
        mWindow->macroHistoryControllerSelectMacroUID(uid);
    }

private:
    // A macro deleted since its item was made changes nothing.
    void Select(const QString& uid)
    {
        if (const MMacro* macro = MMacroSerializedObject::FindMacroByUID(uid))
            mWindow->selectMacro(macro);
    }

    MacrosWindowController* mWindow;
};
} // namespace

void MacrosWindowController::SetupRecentMacrosControllers()
{
    auto delegate = std::make_shared<MacrosWindowRecentDelegate>(this);
    mRecentMacrosDelegate = delegate;
    i_macroHistoryController = std::make_unique<MacroHistoryController>(mHistoryControl, delegate.get());
    i_macroHistoryController->awakeFromNib();
    if (mHistoryControl)
    {
        mHistoryControl->setTarget(i_macroHistoryController.get());
        mHistoryControl->setAction(QByteArrayLiteral("doForwardBackward:"));
    }
    i_recentMacrosController = std::make_shared<RecentMacrosController>(mRecentMacrosControl, delegate.get());
    i_recentMacrosController->awakeFromNib();
    i_recentUsedMacrosController = std::make_shared<RecentUsedMacrosController>(mRecentUsedMacrosControl, delegate.get());
    i_recentUsedMacrosController->awakeFromNib();
    if (mRecentMacrosControl)
    {
        mRecentMacrosControl->setTarget(i_recentMacrosController.get());
        mRecentMacrosControl->setAction(QByteArrayLiteral("doHistory:"));
    }
    if (mRecentUsedMacrosControl)
    {
        mRecentUsedMacrosControl->setTarget(i_recentUsedMacrosController.get());
        mRecentUsedMacrosControl->setAction(QByteArrayLiteral("doUsed:"));
    }
}

void MacrosWindowController::fillSelectMacroMenu(QVMenu* menu)
{
    if (i_recentMacrosController && menu)
        i_recentMacrosController->fillSelectMacroMenu(menu);
}
