#include "Actions/Executor/HEngineWindows.h"

#include <QSet>

#include "Defines/QVPreferences.h"
#include "Platform/Platform.h"
#include "XCAF/XErrorHandler.h"

namespace
{
std::shared_ptr<HEngineWindows>& Installed()
{
    static std::shared_ptr<HEngineWindows> windows;
    return windows;
}

// Each missing window is worth one line, not one per action that asked for it.
QString NotAvailable(const char* window)
{
    static QSet<QString> logged;
    const QString message = EngineWindowNotAvailable(QString::fromLatin1(window));
    if (!logged.contains(message))
    {
        logged.insert(message);
        QVLog("always", "%@", message);
    }
    return message;
}
} // namespace

QString EngineWindowNotAvailable(const QString& window)
{
    return QStringLiteral("The %1 is not available on this system").arg(window);
}

QVResult<uint32_t> HEngineWindows::DisplayDuplicateMacroPalette(const std::vector<MMacro*>&, const QString&,
                                                                std::optional<bool>, const QVariantMap&)
{
    return QVFailure(NotAvailable("macro palette"));
}

bool HEngineWindows::DuplicateMacroPaletteIsOpen(uint32_t)
{
    return false;
}

void HEngineWindows::CloseDuplicateMacroPalette(uint32_t) {}

bool HEngineWindows::IsConcealAll()
{
    return false;
}

QVResult<void> HEngineWindows::SetConcealAll(bool)
{
    return QVFailure(NotAvailable("macro palette"));
}

QVResult<void> HEngineWindows::SetConcealAllUntilSwitch()
{
    return QVFailure(NotAvailable("macro palette"));
}

QVResult<void> HEngineWindows::ChangeGlobalMacroPalette(GlobalPaletteChange)
{
    return QVFailure(NotAvailable("macro palette"));
}

QVResult<void> HEngineWindows::OpenStatusMenu()
{
    return QVFailure(NotAvailable("status menu"));
}

QVResult<std::unique_ptr<HEngineWindowController>>
HEngineWindows::NewTriggerByNameWindow(const MacrosAllowed&, const QString&)
{
    return QVFailure(NotAvailable("Trigger Macro By Name window"));
}

QVResult<std::unique_ptr<HSelectMenuByNameController>>
HEngineWindows::NewSelectMenuByNameWindow(const QList<QStringList>&, const QString&, ByNameWidth::Type, bool, bool,
                                          const QString&)
{
    return QVFailure(NotAvailable("Select Menu By Name window"));
}

QVResult<std::unique_ptr<HEngineWindowController>>
HEngineWindows::NewSearchWindow(const QString&, const QString&, const QString&)
{
    return QVFailure(NotAvailable("search window"));
}

QVResult<void> HEngineWindows::ClipboardHistorySwitcherToggleOpen(const QUuid&, bool)
{
    return QVFailure(NotAvailable("clipboard switcher"));
}

QVResult<void> HEngineWindows::ClipboardNamedSwitcherToggleOpen(const QUuid&, bool)
{
    return QVFailure(NotAvailable("clipboard switcher"));
}

QVResult<std::unique_ptr<HPasteByNameWindowController>>
HEngineWindows::NewPasteByNameWindow(const QString&, int32_t, bool, bool, const QString&)
{
    static bool logged = false;
    const QString message = QStringLiteral("Paste by Name is not available on this system");
    if (!logged)
    {
        logged = true;
        QVLog("always", "%@", message);
    }
    return QVFailure(message);
}

QVResult<std::unique_ptr<HAlertWindowController>> HEngineWindows::NewAlert(const HAlertContents&)
{
    return QVFailure(NotAvailable("alert window"));
}

QVResult<void> HEngineWindows::DisplayProgress(const QString&, double)
{
    return QVFailure(NotAvailable("progress window"));
}

QVResult<std::unique_ptr<HPromptForUserInputController>>
HEngineWindows::NewPromptForUserInput(const HPromptForUserInputContents&)
{
    return QVFailure(NotAvailable("Prompt for User Input window"));
}

QVResult<std::unique_ptr<HPromptForSnippetController>>
HEngineWindows::NewPromptForSnippet(const HPromptForSnippetContents&)
{
    return QVFailure(NotAvailable("Prompt for Snippet window"));
}

QVResult<std::unique_ptr<HPromptForRectController>> HEngineWindows::NewPromptForRect(bool)
{
    return QVFailure(NotAvailable("screen rectangle picker"));
}

QVResult<void> HEngineWindows::DisplayTextResults(const QString&, const QVStyledText&)
{
    return QVFailure(NotAvailable("text results window"));
}

QVResult<void> HEngineWindows::DisplayLargeText(const QString&, double)
{
    return QVFailure(NotAvailable("large text window"));
}

namespace
{
HEngineWindows::FoundImageMatchesHook& FoundImageHook()
{
    static HEngineWindows::FoundImageMatchesHook hook;
    return hook;
}
} // namespace

void HEngineWindows::SetFoundImageMatchesHook(FoundImageMatchesHook hook)
{
    FoundImageHook() = std::move(hook);
}

void HEngineWindows::AddFoundImageMatches(const std::vector<MatchImage::ResultEntry>& matches,
                                          bool matchWithoutDuplicates, bool requiresUniqueMatch)
{
    if (FoundImageHook())
        FoundImageHook()(matches, matchWithoutDuplicates, requiresUniqueMatch);
    else
        NotAvailable("found image window");
}

namespace
{
HEngineWindows::DisplayImageHook& DisplayImageWindow()
{
    static HEngineWindows::DisplayImageHook hook;
    return hook;
}
} // namespace

void HEngineWindows::SetDisplayImageHook(DisplayImageHook hook)
{
    DisplayImageWindow() = std::move(hook);
}

QVResult<int64_t> HEngineWindows::DisplayImage(const std::shared_ptr<XClipboardDataSet>& contents)
{
    if (!DisplayImageWindow())
        return QVFailure(NotAvailable("image window"));
    return DisplayImageWindow()(contents);
}

namespace
{
HEngineWindows::HiliteHook& Hilite()
{
    static HEngineWindows::HiliteHook hook;
    return hook;
}
} // namespace

void HEngineWindows::SetHiliteHook(HiliteHook hook)
{
    Hilite() = std::move(hook);
}

QVResult<std::unique_ptr<HHiliteController>> HEngineWindows::StartHilite(HHiliteStyle style, const QRectF& frame,
                                                                         double displayTime, bool animate)
{
    std::unique_ptr<HHiliteController> controller = Hilite() ? Hilite()(style, frame, displayTime, animate) : nullptr;
    if (!controller)
        return QVFailure(NotAvailable("highlight window"));
    return controller;
}

std::unique_ptr<HTouchBarSelectionController> HEngineWindows::NewTouchBarSelection(const QStringList&)
{
    return nullptr;
}

QVResult<std::unique_ptr<HPromptWithListController>>
HEngineWindows::NewPromptWithListWindow(const HPromptWithListContents&)
{
    return QVFailure(NotAvailable("Prompt With List window"));
}

QVResult<std::unique_ptr<HPromptForFileController>>
HEngineWindows::NewPromptForFile(PromptForFileType, const QString&, const QString&, const QString&)
{
    return QVFailure(NotAvailable("file panel"));
}

QVResult<std::unique_ptr<HCustomPromptController>>
HEngineWindows::NewCustomPrompt(std::unique_ptr<TempScriptHolder>, const HCustomPromptSettings&)
{
    return QVFailure(NotAvailable("Custom HTML Prompt"));
}

void HEngineWindows::ExecuteJavaScriptInCustomPrompts(const QString&, const QString&, std::vector<ThreadDataHolder>&)
{
    // No prompts here, so none match.
}

QVResult<bool> HEngineWindows::TriggerFired(HSwitcherWindow window, const HBaseAction&, const QString&, uint32_t)
{
    switch (window)
    {
    case HSwitcherWindow::ProgramSwitcher:
        return QVFailure(NotAvailable("application switcher"));
    case HSwitcherWindow::WindowSwitcher:
        return QVFailure(NotAvailable("window switcher"));
    case HSwitcherWindow::ApplicationLauncher:
        break;
    }
    return QVFailure(NotAvailable("application launcher"));
}

bool HEngineWindows::IsDebugging()
{
    return false;
}

void HEngineWindows::StartDebugging()
{
    NotAvailable("macro debugger window");
}

void HEngineWindows::StopDebugging()
{
}

void HEngineWindows::SetNewMacrosPaused(bool paused)
{
    QVPreferences::SetBoolean(QVPreferences::kNewMacrosPausedID, paused);
}

bool HEngineWindows::PauseNewMacros()
{
    return false;
}

void HEngineWindows::StartDebuggingThis(const QUuid&)
{
    NotAvailable("macro debugger window");
}

void HEngineWindows::StartDebuggingOthers(const QUuid&)
{
    NotAvailable("macro debugger window");
}

void HEngineWindows::StartDebuggingEvery()
{
    NotAvailable("macro debugger window");
}

HEngineWindows& HEngineWindows::Get()
{
    QVAssertMainThread();
    std::shared_ptr<HEngineWindows>& windows = Installed();
    if (!windows)
        windows = std::make_shared<HEngineWindows>();
    return *windows;
}

void HEngineWindows::Install(std::shared_ptr<HEngineWindows> windows)
{
    Installed() = std::move(windows);
}
