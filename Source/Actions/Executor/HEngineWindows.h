// The engine's own windows as the actions see them: macro palettes and their concealment, the
// pick-by-name and search windows, the Touch Bar selection and the macro debugger. The
// interface toolkit sits above the model, so the actions call it through this interface, which
// the program that has windows installs. Main thread only.
//
// Stand-in: the engine installs the alert, the progress panel, the file panel and the pick-by-name
// windows of Trigger Macro by Name, Paste by Name, Select Menu by Name and Prompt With List
// (QVEngineWindows); the other windows come later. The default refuses every window, saying so once per kind in the log, so the action that asked fails with the same message. The debugger
// is the exception: pausing, stepping and continuing executions is the executor's work, which
// the default does itself, but only once a debugger window has opened: without one nothing
// could ever continue what it paused, so where there is none, asking to debug logs that and
// pauses nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QRectF>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariantMap>

#include "Actions/Framework/ActionObjectContainer.h"
#include "Actions/Sources/MatchImage.h"
#include "Platform/QVResult.h"
#include "Utility/Prompts/ByNameWidth.h"

class HBaseAction;
class TempScriptHolder;
class ThreadDataHolder;
class XClipboardDataSet;
class MMacro;
class QVStyledText;
struct MacrosAllowed;

// The heads-up windows that switcher actions open.
enum class HSwitcherWindow
{
    ProgramSwitcher,
    WindowSwitcher,
    ApplicationLauncher,
};

// The invisible window that shows one Touch Bar button per entry.
class HTouchBarSelectionController
{
public:
    virtual ~HTouchBarSelectionController() = default;
    // None until a button is pressed (its entry, or the part before "__") or the window closes
    // ("Closed").
    virtual std::optional<QString> Result() = 0;
    virtual void Close() = 0;
};

// The pick-by-name window of an application's menu paths.
class HSelectMenuByNameController : public HEngineWindowController
{
public:
    // Whether an entry was chosen; then its path and the search text typed.
    virtual bool Good() = 0;
    virtual QStringList AnswerMenuPath() = 0;
    virtual QString AnswerText() = 0;
};

// The shape Hilite Location draws around a place on the screen.
enum class HHiliteStyle : int32_t
{
    Rectangle = 0,
    Oval,
    Target,
};

// A highlight on the screen, shown until it has faded; destroying it closes it.
class HHiliteController
{
public:
    virtual ~HHiliteController() = default;
    // True until the highlight has faded and closed.
    virtual bool Displaying() const = 0;
    // Closes it at once.
    virtual void Close() = 0;
};

// Prompt With List's pick-by-name list: the lines of a text, filtered as the user types.
class HPromptWithListController : public HEngineWindowController
{
public:
    // Once complete: the chosen entry's value, or with several chosen each value followed by
    // a line feed; nullopt when the window closed without a choice.
    virtual std::optional<QString> Answer() = 0;
    // What was typed in the search field.
    virtual QString AnswerText() = 0;
    // The modifier keys held when choosing (Carbon mask).
    virtual uint32_t AnswerModifiers() = 0;
    // Closes the window without answering.
    virtual void Abandon() = 0;
};

// What Prompt With List shows. The window remembers the last search under `promptUID`.
struct HPromptWithListContents
{
    QString list;
    QString title;
    QString initialSearch;
    ByNameWidth::Type width = ByNameWidth::kNormal;
    bool sort = true;
    bool allowMultiple = false;
    bool alwaysShowAllEntries = false;
    bool trimLines = true;
    QString promptUID;
};

// What Prompt for File asks for: the panel (open for the first four, save for the rest) and
// what may be chosen in it.
enum class PromptForFileType : int32_t
{
    File = 0,
    Files,
    Folder,
    Folders,
    NewFile,
    NewFolder,
    NewFolderCreate,
};
inline constexpr const char* kPromptForFileTypeNames[] = {"File",    "Files",     "Folder",         "Folders",
                                                          "NewFile", "NewFolder", "NewFolderCreate"};
inline constexpr PlistEnum<PromptForFileType> kPromptForFileTypes{kPromptForFileTypeNames, PromptForFileType::File};

// Prompt for File's open or save panel, shown.
class HPromptForFileController : public HEngineWindowController
{
public:
    // Once complete: the chosen path, or with several chosen each path followed by a line
    // feed; nullopt when the user cancelled or chose nothing.
    virtual std::optional<QString> ResultPath() = 0;
};

// The Paste by Name window: the user picks past clipboards, which the window itself merges onto
// the system clipboard and pastes.
class HPasteByNameWindowController : public HEngineWindowController
{
public:
    // Once closed: whether the user chose, and the search text the choice was made with.
    virtual bool Good() = 0;
    virtual QString AnswerText() = 0;
};

// The engine's two-button alert, shown: button 1 (the right-most, Return) and button 2
// (Escape, left of it).
// A custom HTML prompt the action waits for: complete once its window has closed.
class HCustomPromptController : public HEngineWindowController
{
public:
    // The button the page gave; empty when the window closed without Submit or Cancel.
    virtual QString Result() = 0;
};

struct HCustomPromptSettings
{
    bool floating = true;
    bool transparent = false;
    bool resizable = false;
    bool hasTitle = true;
};

class HAlertWindowController : public HEngineWindowController
{
public:
    // 0 while open; 1 or 2 for the button that closed it.
    virtual int ResultButton() = 0;
    virtual QString Button1Text() = 0;
    virtual QString Button2Text() = 0;
};

// What an alert shows. Texts are trimmed; an empty `button2` hides that button.
// `nextEngineWindow` is the placement a Set Next Engine Window action left, or invalid.
struct HAlertContents
{
    QString title;
    QString explanation;
    QString button1;
    QString button2;
    QVariant nextEngineWindow;
};

// The Prompt for User Input window, shown: one row per variable and a row of buttons; it
// writes the variables itself when a button that is not a cancel button closes it.
class HPromptForUserInputController : public HEngineWindowController
{
public:
    // Once closed: whether a cancel button closed it, and the title (tokens expanded, without
    // its key suffix) of the button that did, "" when none did.
    virtual bool Cancel() = 0;
    virtual QString ResultButton() = 0;
    // The window's X11 id; 0 where it has none.
    virtual int64_t WindowNumber() = 0;
};

// What the prompt shows: the title and prompt with their tokens expanded, the variable and
// button dictionaries as stored (the window reads and expands them), and the pending Set Next
// Engine Window placement or invalid.
struct HPromptForUserInputContents
{
    QString title;
    QString prompt;
    QVariantList variables;
    QVariantList buttons;
    QVariant nextEngineWindow;
};

// The Prompt for Snippet window, shown: the snippet's text with its %Ask…% fields editable.
class HPromptForSnippetController : public HEngineWindowController
{
public:
    // Once closed: whether Cancel closed it, the title of the button that did ("" when none
    // did) and, after OK, the snippet rebuilt with the fields' contents.
    virtual bool Cancel() = 0;
    virtual QString ResultButton() = 0;
    virtual std::optional<QString> Result() = 0;
    // The window's X11 id; 0 where it has none.
    virtual int64_t WindowNumber() = 0;
};

// What the snippet window shows: the title and snippet with their tokens expanded (the
// %Ask…% fields pass through expansion unchanged), and the pending Set Next Engine Window
// placement or invalid.
struct HPromptForSnippetContents
{
    QString title;
    QString text;
    QVariant nextEngineWindow;
};

// The screen rectangle picker, started: overlays over every screen that take the mouse and
// Escape until a click or drag ends it. At most one is active; starting another ends it.
class HPromptForRectController : public HEngineWindowController
{
public:
    // Once complete: whether a mouse release ended it (else Escape or an end from outside),
    // and the outcome in global top-down points: origin where the button went down (for a
    // point, where it came up) and the drag as the size, possibly negative.
    virtual bool Good() = 0;
    virtual QRectF ResultRect() = 0;
};

class HEngineWindows
{
public:
    virtual ~HEngineWindows() = default;

    // ---- Palettes

    // Closes any duplicate palette shown, shows the macros (at least one) and returns the new
    // palette's number (from 1). Without `includeTouchBar`, the conflict palette's own settings
    // apply (title "Typed String" and the like); `theme` is a palette's saved appearance, empty
    // for the default settings.
    virtual QVResult<uint32_t> DisplayDuplicateMacroPalette(const std::vector<MMacro*>& macros,
                                                            const QString& title,
                                                            std::optional<bool> includeTouchBar,
                                                            const QVariantMap& theme);
    // Whether `number` is the latest palette and it is visible.
    virtual bool DuplicateMacroPaletteIsOpen(uint32_t number);
    virtual void CloseDuplicateMacroPalette(uint32_t number);
    // Whether every macro palette is concealed; setting it fails where there are no palettes.
    virtual bool IsConcealAll();
    virtual QVResult<void> SetConcealAll(bool conceal);
    // Conceals now and reveals when the front application changes.
    virtual QVResult<void> SetConcealAllUntilSwitch();
    // The global macro palette (the one of every macro that asks to be in it): shown, hidden, or
    // hidden when visible and shown otherwise.
    enum class GlobalPaletteChange
    {
        Show,
        Hide,
        Toggle,
    };
    virtual QVResult<void> ChangeGlobalMacroPalette(GlobalPaletteChange change);

    // ---- The status menu

    // Opens the engine's status menu; when it has closed, the front goes back as after any
    // engine window (to the newest engine window still open, else to the program in front
    // before).
    virtual QVResult<void> OpenStatusMenu();

    // ---- Windows that an action waits on

    // The pick-by-name window titled "Trigger Macro By Name", already shown.
    virtual QVResult<std::unique_ptr<HEngineWindowController>>
    NewTriggerByNameWindow(const MacrosAllowed& macros, const QString& initialSearch);
    // The search window, already shown: `url` holds "%Search%" where the search text goes.
    virtual QVResult<std::unique_ptr<HEngineWindowController>>
    NewSearchWindow(const QString& title, const QString& url, const QString& defaultSearch);
    // The window titled "Select Menu By Name", already shown: one entry per path (the whole
    // path joined by "➤", else its last title), ordered by past choices with `sort`; the search
    // text is kept under `promptUID`.
    virtual QVResult<std::unique_ptr<HSelectMenuByNameController>>
    NewSelectMenuByNameWindow(const QList<QStringList>& paths, const QString& initialSearch, ByNameWidth::Type width,
                              bool sort, bool fullPath, const QString& promptUID);
    // Null where the system has no Touch Bar.
    virtual std::unique_ptr<HTouchBarSelectionController> NewTouchBarSelection(const QStringList& buttons);
    // Prompt With List's window, already shown with the keyboard.
    virtual QVResult<std::unique_ptr<HPromptWithListController>>
    NewPromptWithListWindow(const HPromptWithListContents& contents);
    // Prompt for File's panel, already shown with the keyboard. `title` is the panel's message
    // (none when empty), `location` the folder it starts in (its own default unless that is an
    // existing folder), `parameter` the allowed types of the open panels ("txt, .md,
    // public.image") or the save panels' initial name.
    virtual QVResult<std::unique_ptr<HPromptForFileController>>
    NewPromptForFile(PromptForFileType type, const QString& title, const QString& location, const QString& parameter);
    // A custom HTML prompt on the holder's file (kept as long as the prompt lives), in the
    // scope executing now. The prompt lives on by itself when the controller is let go.
    virtual QVResult<std::unique_ptr<HCustomPromptController>> NewCustomPrompt(std::unique_ptr<TempScriptHolder> holder,
                                                                               const HCustomPromptSettings& settings);
    // Runs the script in the open custom prompts (all, or those whose window identifier equals
    // `windowId` ignoring case), one started token per prompt appended to `results`.
    virtual void ExecuteJavaScriptInCustomPrompts(const QString& script, const QString& windowId,
                                                  std::vector<ThreadDataHolder>& results);

    // ---- Switchers

    // A switcher action ran with the trigger's Carbon modifier mask. When a window of that kind
    // is open for the action with this UUID string, it moves its selection on by one and the
    // answer is false; otherwise any open window of that kind closes, a new one opens set up
    // from `action` (the window keeps its own copy) and the answer is true.
    virtual QVResult<bool> TriggerFired(HSwitcherWindow window, const HBaseAction& action,
                                        const QString& actionUUID, uint32_t modifiers);

    // The clipboard switcher for the execution group: an open one switches to the clipboard
    // history (or to the named clipboards), else one opens on it, under the mouse when asked.
    virtual QVResult<void> ClipboardHistorySwitcherToggleOpen(const QUuid& group, bool underMouse);
    virtual QVResult<void> ClipboardNamedSwitcherToggleOpen(const QUuid& group, bool underMouse);
    // The Paste by Name window, already shown, listing the clipboard history; `uid` keys the
    // search it remembers. `width` is a ByNameWidth::Type.
    virtual QVResult<std::unique_ptr<HPasteByNameWindowController>>
    NewPasteByNameWindow(const QString& initialSearch, int32_t width, bool sort, bool allowMultiple,
                         const QString& uid);

    // ---- Alerts and progress

    // The alert, already shown. It does not take the front from the program the user is in
    // until the user clicks it, and closing it gives nothing back.
    virtual QVResult<std::unique_ptr<HAlertWindowController>> NewAlert(const HAlertContents& contents);
    // The one progress panel: made (in front, without the keyboard; it takes the running
    // execution's pending placement) when none shows, else updated. A negative progress is
    // indeterminate, 0 to below 100 a bar, 100 or more closes it.
    virtual QVResult<void> DisplayProgress(const QString& title, double progress);

    // ---- Prompts

    // The Prompt for User Input window, already shown with the keyboard.
    virtual QVResult<std::unique_ptr<HPromptForUserInputController>>
    NewPromptForUserInput(const HPromptForUserInputContents& contents);
    // The Prompt for Snippet window, already shown with the keyboard.
    virtual QVResult<std::unique_ptr<HPromptForSnippetController>>
    NewPromptForSnippet(const HPromptForSnippetContents& contents);
    // The screen rectangle picker, for a rectangle or for a point.
    virtual QVResult<std::unique_ptr<HPromptForRectController>> NewPromptForRect(bool wantRect);

    // ---- Results shown to the user

    // The text results window with `title`, the text with its styles.
    virtual QVResult<void> DisplayTextResults(const QString& title, const QVStyledText& text);
    // The text in large letters over the screen for `seconds`.
    virtual QVResult<void> DisplayLargeText(const QString& text, double seconds);

    // ---- Found images

    // Flashes each match (frame in screen coordinates, with its fuzz) on the screen for a
    // moment, without taking focus; the default hands them to the overlay the interface layer
    // installs, else logs once that there is none.
    virtual void AddFoundImageMatches(const std::vector<MatchImage::ResultEntry>& matches,
                                      bool matchWithoutDuplicates, bool requiresUniqueMatch);
    using FoundImageMatchesHook = std::function<void(const std::vector<MatchImage::ResultEntry>& matches,
                                                     bool matchWithoutDuplicates, bool requiresUniqueMatch)>;
    static void SetFoundImageMatchesHook(FoundImageMatchesHook hook);

    // ---- Display Image

    // Shows the data set's image, else its styled text, in a new floating window and gives the
    // window's number, 0 when the data set holds neither (nothing is shown); fails where no
    // window can be shown.
    virtual QVResult<int64_t> DisplayImage(const std::shared_ptr<XClipboardDataSet>& contents);
    using DisplayImageHook = std::function<QVResult<int64_t>(const std::shared_ptr<XClipboardDataSet>& contents)>;
    static void SetDisplayImageHook(DisplayImageHook hook);

    // ---- Highlights

    // Shows a highlight of `frame` (screen coordinates) that grows in over 0.7 seconds when
    // animated, stays `displayTime` seconds and fades over 0.2 seconds, over every window and
    // without taking focus; the default hands it to the window the interface layer installs,
    // else fails.
    virtual QVResult<std::unique_ptr<HHiliteController>> StartHilite(HHiliteStyle style, const QRectF& frame,
                                                                     double displayTime, bool animate);
    // Answers null where no window can be shown.
    using HiliteHook = std::function<std::unique_ptr<HHiliteController>(HHiliteStyle style, const QRectF& frame,
                                                                        double displayTime, bool animate)>;
    static void SetHiliteHook(HiliteHook hook);

    // ---- The macro debugger
    // The debugger's state lives with the debugger in the interface layer; these defaults have
    // no debugger: nothing is paused (a macro paused with no window to continue it would be
    // stranded), starting says once that the window is not available, and the one setting goes
    // to the engine preference.

    virtual bool IsDebugging();
    // Unless it is open: pause every execution and open the debugger.
    virtual void StartDebugging();
    // Closes the debugger, which continues every execution.
    virtual void StopDebugging();
    // The open debugger's setting, else the engine preference.
    virtual void SetNewMacrosPaused(bool paused);
    // Whether a listed execution that starts now starts paused.
    virtual bool PauseNewMacros();
    // Pause the group, every group but it, or every group; then open the debugger.
    virtual void StartDebuggingThis(const QUuid& group);
    virtual void StartDebuggingOthers(const QUuid& group);
    virtual void StartDebuggingEvery();

    static HEngineWindows& Get();
    // nullptr restores the default.
    static void Install(std::shared_ptr<HEngineWindows> windows);
};

// The failure text of a window this system cannot show yet, e.g. "The search window is not
// available on this system".
QString EngineWindowNotAvailable(const QString& window);
