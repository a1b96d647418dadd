// The palette theme editor: one floating window per process in which the appearance of one
// palette at a time is edited (a group's, an owned palette of macros', or a shared kind's) with a
// live preview in front of a changing background. It stores nothing: each edit is broadcast as
// QV_ThemeEditorChanged {UID, Value, UseDefaultInstead}, which the palette-style button that
// connected it stores and the engine applies to its shared kinds. Connecting broadcasts {UID}
// alone; disconnecting and closing broadcast no user info. Copy and Paste carry the settings as
// the theme pasteboard item. Main thread only.
#pragma once

#include <optional>
#include <vector>

#include <QPointer>
#include <QSizeF>
#include <QStringList>

#include "HIFramework/QVButton.h"
#include "HIFramework/QVScrollView.h"
#include "HIFramework/QVSlider.h"
#include "HIFramework/QVStepper.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVWindowController.h"
#include "MFramework/MacroPaletteItem.h"
#include "MFramework/ThemedPaletteInfo.h"
#include "ThemeEditor/ThemeEditorBackgroundView.h"
#include "Themed/ThemedPaletteController.h"

class MMacroGroup;
class QVView;
class ThemeEditorShowPaletteOwner;

class ThemeEditorWindowController : public QVWindowController
{
    Q_OBJECT
    Q_PROPERTY(QVButton* themeUseTitle MEMBER i_themeUseTitle)
    Q_PROPERTY(QVButton* themeShrink MEMBER i_themeShrink)
    Q_PROPERTY(QVButton* themeUseText MEMBER i_themeUseText)
    Q_PROPERTY(QVButton* themeUseIcon MEMBER i_themeUseIcon)
    Q_PROPERTY(QVButton* themeUseTrigger MEMBER i_themeUseTrigger)
    Q_PROPERTY(QVButton* themeCenterText MEMBER i_themeCenterText)
    Q_PROPERTY(QVButton* themeHorizontalFirst MEMBER i_themeHorizontalFirst)
    Q_PROPERTY(QVStepper* themeSizeStepper MEMBER i_themeSizeStepper)
    Q_PROPERTY(QVTextField* themeSizeText MEMBER i_themeSizeText)
    Q_PROPERTY(QVSlider* themeOpacity MEMBER i_themeOpacity)
    Q_PROPERTY(QVStepper* themeSelectionStepper MEMBER i_themeSelectionStepper)
    Q_PROPERTY(QVControl* themeName MEMBER i_themeName)
    Q_PROPERTY(QVStepper* themeColumnsStepper MEMBER i_themeColumnsStepper)
    Q_PROPERTY(QVTextField* themeColumnsText MEMBER i_themeColumnsText)
    Q_PROPERTY(QVButton* themeCopyStyle MEMBER i_themeCopyStyle)
    Q_PROPERTY(QVButton* themePasteStyle MEMBER i_themePasteStyle)
    Q_PROPERTY(QVButton* themeRevertStyle MEMBER i_themeRevertStyle)
    Q_PROPERTY(QVButton* themeDefaultStyle MEMBER i_themeDefaultStyle)
    Q_PROPERTY(QVScrollView* themeScrollView MEMBER i_themeScrollView)
public:
    ThemeEditorWindowController();
    ~ThemeEditorWindowController() override;

    // "QV_ThemeEditorChanged".
    static const QString kChangedNotification;

    static void InstallClasses();
    // The one instance, when it has been made.
    static ThemeEditorWindowController* Shared();

    // Connects the window (made on first use) to an object; with `show` false a window that is
    // not visible is left alone, and a visible one is retargeted without coming forward.
    static void setTitle(const QString& title, const ThemedPaletteInfo& info, std::vector<MacroPaletteItem> items,
                         const QString& uid, bool isDefault, bool isConflict, bool isGlobal, bool show);
    static void setMacroGroup(const MMacroGroup* group, bool show);
    static void setShowPaletteOfMacros(const ThemeEditorShowPaletteOwner* owner, bool show);
    static void clearThemeEditorWindowConnectionUID(const QString& uid);
    static bool isVisible();

    // The instance side of connecting.
    void connectTo(const QString& title, const ThemedPaletteInfo& info, const std::vector<MacroPaletteItem>& items,
                   const QString& uid, bool isDefault, bool isConflict, bool isGlobal);
    void Show();

    // The settings the controls show (explicit: never the Default kind's mark).
    ThemedPaletteInfo getTheme() const;
    void doThemeSet(const ThemedPaletteInfo& info);
    void doThemeStyleSet(const ThemedPaletteInfo& info);
    void updateButtons();

    Q_INVOKABLE void doThemeChanged(QObject* sender);
    Q_INVOKABLE void doThemeSizeTextChanged(QObject* sender);
    Q_INVOKABLE void doThemeSizeStepperChanged(QObject* sender);
    Q_INVOKABLE void doThemeColumnsTextChanged(QObject* sender);
    Q_INVOKABLE void doThemeColumnsStepperChanged(QObject* sender);
    Q_INVOKABLE void doThemeCopy(QObject* sender);
    Q_INVOKABLE void doThemePaste(QObject* sender);
    Q_INVOKABLE void doThemeRevert(QObject* sender);
    Q_INVOKABLE void doThemeDefault(QObject* sender);

    // The whole-number entry of the Size and Columns fields: whether the change applies.
    bool doThemeTextChanged(QVTextField* field, QVStepper* stepper);

    const std::optional<QString>& connectionUID() const { return i_uid; }
    bool canRevert() const { return i_canRevert; }
    const QStringList& themeNames() const { return i_themeNames; }
    ThemedPaletteController* previewController() const { return i_themePaletteController.get(); }
    ThemeEditorBackgroundView* background() const { return i_themeBackground; }
    QVView* previewView() const { return mPreviewView; }
    // Whether the general pasteboard held a theme item when last looked at.
    bool pasteboardHasTheme() const { return mPasteboardHasTheme; }
    // Reads the pasteboard again for Paste's state (answers later, on the main thread).
    void RefreshPasteboardState();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Setup();
    void save(const ThemedPaletteInfo& info);
    void UpdateThemePaletteViewSize(QSizeF size);
    void StepperChanged(QVTextField* field, QVStepper* stepper);

    QStringList i_themeNames;
    std::optional<QString> i_uid;
    ThemedPaletteInfo i_revertInfo;
    bool i_canRevert = false;
    bool i_isDefault = false;
    bool i_isConflict = false;
    bool i_isGlobal = false;
    bool i_themeUseDefaultInstead = false;
    std::unique_ptr<ThemedPaletteController> i_themePaletteController;
    QPointer<ThemeEditorBackgroundView> i_themeBackground;
    QPointer<QVView> mPreviewView;
    bool mPasteboardHasTheme = false;
    // The pasteboard's change count at the last look: our own Copy raises it too.
    qint64 mPasteboardChangeCount = -1;

    // The layout's controls; they live as long as the window, which lives as long as this.
    QVButton *i_themeUseTitle = nullptr, *i_themeShrink = nullptr, *i_themeUseText = nullptr,
             *i_themeUseIcon = nullptr, *i_themeUseTrigger = nullptr, *i_themeCenterText = nullptr,
             *i_themeHorizontalFirst = nullptr;
    QVStepper *i_themeSizeStepper = nullptr, *i_themeSelectionStepper = nullptr, *i_themeColumnsStepper = nullptr;
    QVTextField *i_themeSizeText = nullptr, *i_themeColumnsText = nullptr;
    QVControl* i_themeName = nullptr;
    QVSlider* i_themeOpacity = nullptr;
    QVButton *i_themeCopyStyle = nullptr, *i_themePasteStyle = nullptr, *i_themeRevertStyle = nullptr,
             *i_themeDefaultStyle = nullptr;
    QVScrollView* i_themeScrollView = nullptr;
};
