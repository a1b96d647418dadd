#include "ThemeEditor/ThemeEditorWindowController.h"

#include <algorithm>
#include <climits>

#include <QCloseEvent>
#include <QEvent>
#include <QAbstractScrollArea>
#include <QLineEdit>
#include <QSlider>

#include "Actions/Executor/MacroPaletteItemActions.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVView.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowExtensions.h"
#include "MFramework/ThemedPaletteThemes.h"
#include "Macros/MMacroGroup.h"
#include "Platform/Pasteboard.h"
#include "ThemeEditor/ThemeEditorActivationView.h"
#include "ThemeEditor/ThemeEditorBackgroundView.h"
#include "ThemeEditor/ThemeEditorPasteboardItem.h"
#include "Themed/ThemedPaletteController.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"

namespace
{
const QString kClipboardHistoryChanged = QStringLiteral("QV_ClipboardHistoryChanged");
const QString kTraditional = QStringLiteral("Traditional");

QPointer<ThemeEditorWindowController>& SharedSlot()
{
    static QPointer<ThemeEditorWindowController> shared;
    return shared;
}

bool Checked(const QVButton* box)
{
    return box && box->state() != 0;
}

void SetChecked(QVButton* box, bool on)
{
    if (box)
        box->setState(on ? 1 : 0);
}

void SetEnabled(QWidget* control, bool enabled)
{
    if (control)
        control->setEnabled(enabled);
}

void SelectAllText(QVTextField* field)
{
    if (field && field->lineEdit())
        field->lineEdit()->selectAll();
}

std::vector<MacroPaletteItem> SortedItems(std::vector<MacroPaletteItem> items)
{
    std::stable_sort(items.begin(), items.end(), &MacroPaletteItemActions::Less);
    return items;
}

// A screen reader lands on the editor inside a text field, slider or scroll view, which take
// the name the layout gave the control around them.
void NameInnerControls(QWidget* window)
{
    for (QVControl* control : window->findChildren<QVControl*>())
    {
        QWidget* inner = nullptr;
        if (auto* field = qobject_cast<QVTextField*>(control))
            inner = field->lineEdit();
        else if (auto* slider = qobject_cast<QVSlider*>(control))
            inner = slider->slider();
        if (inner && inner->accessibleName().isEmpty())
            inner->setAccessibleName(control->accessibleName().isEmpty() ? control->stringValue()
                                                                         : control->accessibleName());
    }
    for (QVScrollView* scroll : window->findChildren<QVScrollView*>())
        for (QWidget* inner : scroll->findChildren<QAbstractScrollArea*>())
            if (inner->accessibleName().isEmpty())
                inner->setAccessibleName(scroll->accessibleName());
}

// The names of the registered themes, case-insensitively sorted; never empty.
QStringList GetThemePaletteNames()
{
    QStringList names = ThemedPaletteThemeStandard::themeClassNames();
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}
} // namespace

const QString ThemeEditorWindowController::kChangedNotification = QStringLiteral("QV_ThemeEditorChanged");

ThemeEditorWindowController::ThemeEditorWindowController() = default;

ThemeEditorWindowController::~ThemeEditorWindowController()
{
    XNotificationCenter::RemoveEveryCocoaObserver(this);
    if (QVWindow* shown = window())
        delete shown;
}

void ThemeEditorWindowController::InstallClasses()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QVLayoutLoader::RegisterOwnerClass(ThemeEditorWindowController::staticMetaObject,
                                       [] { return new ThemeEditorWindowController; });
}

ThemeEditorWindowController* ThemeEditorWindowController::Shared()
{
    return SharedSlot();
}

bool ThemeEditorWindowController::isVisible()
{
    const ThemeEditorWindowController* controller = Shared();
    return controller && controller->window() && controller->window()->isVisible();
}

void ThemeEditorWindowController::setTitle(const QString& title, const ThemedPaletteInfo& info,
                                           std::vector<MacroPaletteItem> items, const QString& uid, bool isDefault,
                                           bool isConflict, bool isGlobal, bool show)
{
    if (uid.isEmpty())
        QVAssertFailed("uid");
    if (!show && !isVisible())
        return;
    ThemeEditorWindowController* controller = Shared();
    if (!controller)
    {
        InstallClasses();
        controller = new ThemeEditorWindowController;
        if (!qvr::qvr_cachedNibNamed(QStringLiteral("ThemeEditorWindow"), controller) || !controller->window())
        {
            QVAssertText(false, "window");
            delete controller;
            return;
        }
        controller->Setup();
        SharedSlot() = controller;
        qvr::addWindowController(controller);
    }
    if (items.empty())
        items.push_back(ThemeEditorActivationView::RandomSampleMacroItem(QStringLiteral("Example Macro")));
    controller->connectTo(title, info, items, uid, isDefault, isConflict, isGlobal);
    if (show)
        controller->Show();
}

void ThemeEditorWindowController::setMacroGroup(const MMacroGroup* group, bool show)
{
    if (!group)
        return;
    std::vector<MacroPaletteItem> items;
    group->GetMacroPaletteItemList(items);
    setTitle(qvr::stringWithoutSortingCharacters(group->GetName()), group->GetPaletteStyle(),
             SortedItems(std::move(items)), group->GetUID(), false, false, false, show);
}

void ThemeEditorWindowController::setShowPaletteOfMacros(const ThemeEditorShowPaletteOwner* owner, bool show)
{
    std::vector<MacroPaletteItem> items;
    ThemedPaletteInfo info;
    QString uid;
    if (owner)
    {
        owner->getMacroPaletteItemList(items);
        info = owner->getTheme();
        uid = owner->getThemeEditorUID();
    }
    else
    {
        info.mUseDefaultInstead = info.mUseTitle = info.mUseText = info.mUseIcon = false;
        info.mSize = info.mOpacity = info.mColumns = 0;
    }
    setTitle(QStringLiteral("Macros"), info, SortedItems(std::move(items)), uid, false, false, false, show);
}

void ThemeEditorWindowController::clearThemeEditorWindowConnectionUID(const QString& uid)
{
    if (uid.isEmpty())
    {
        QVAssertFailed("uid");
        return;
    }
    ThemeEditorWindowController* controller = Shared();
    if (!controller || !controller->i_uid || *controller->i_uid != uid)
        return;
    controller->i_uid.reset();
    controller->i_isDefault = controller->i_isConflict = controller->i_isGlobal = false;
    controller->updateButtons();
    XNotificationCenter::PostNotification(ThemeEditorWindowController::kChangedNotification);
}

void ThemeEditorWindowController::Setup()
{
    i_themeNames = GetThemePaletteNames();
    QVAssertText(!i_themeNames.isEmpty(), "i_themeNames.count > 0");
    if (i_themeNames.isEmpty())
        i_themeNames = {kTraditional};
    if (i_themeSelectionStepper)
        i_themeSelectionStepper->setMaxValue(double(i_themeNames.size() - 1));
    // The preview sits inside the background, which the scroll view shows.
    auto* background = new ThemeEditorBackgroundView(QRectF(0, 0, 100, 100));
    i_themeBackground = background;
    if (i_themeScrollView)
        i_themeScrollView->setDocumentView(background);
    auto* preview = new QVView(QRectF(20, 20, 10, 10), background);
    preview->setAccessibleName(QStringLiteral("Palette Preview"));
    // A click in the preview moves the background on; it never runs a sample.
    preview->setAttribute(Qt::WA_TransparentForMouseEvents);
    mPreviewView = preview;
    i_themePaletteController = std::make_unique<ThemedPaletteController>();
    i_themePaletteController->setContentView(preview);
    if (QVWindow* shown = window())
    {
        shown->installEventFilter(this);
        NameInnerControls(shown);
    }
    XNotificationCenter::AddCocoaObserver(
        this,
        [this](const XNotification&)
        {
            if (isVisible())
                updateButtons();
        },
        kClipboardHistoryChanged);
    updateButtons();
}

void ThemeEditorWindowController::connectTo(const QString& title, const ThemedPaletteInfo& info,
                                            const std::vector<MacroPaletteItem>& items, const QString& uid,
                                            bool isDefault, bool isConflict, bool isGlobal)
{
    i_revertInfo = info;
    i_canRevert = false;
    i_isDefault = isDefault;
    i_isConflict = isConflict;
    i_isGlobal = isGlobal;
    if ((!i_uid || *i_uid != uid) && i_themeBackground)
    {
        i_themeBackground->selectNewImage();
        i_themeBackground->update();
    }
    i_uid = uid;
    ThemedPaletteInfo shown = info;
    if (isConflict)
        shown.mUseTrigger = shown.mShrink = false;
    if (shown.mUseDefaultInstead)
    {
        shown = ThemedPaletteInfo(ThemedPaletteInfoKinds::kDefault);
        shown.mUseDefaultInstead = true;
    }
    doThemeSet(shown);
    i_themePaletteController->SetTriggerIncludesPalette(!isGlobal);
    i_themePaletteController->setFakeHighlightLetter(isConflict ? 0 : kThemedPaletteNoHighlight);
    // The controls hold the settings within their limits, which is what the preview may take.
    UpdateThemePaletteViewSize(i_themePaletteController->UpdateTitle(title, getTheme(), items));
    XNotificationCenter::PostNotification(ThemeEditorWindowController::kChangedNotification, QVariantMap{{QStringLiteral("UID"), uid}});
}

void ThemeEditorWindowController::Show()
{
    updateButtons();
    QVWindow* shown = window();
    if (!shown)
        return;
    shown->makeKeyAndOrderFront(nullptr);
    QObject* first = shown->firstResponder();
    if ((!first || first == shown) && i_themeSizeText)
        shown->makeFirstResponder(i_themeSizeText);
    // Hiding took the keyboard focus from the responder; shown again, it has it back, or the
    // Size field has it when the responder can no longer take it (a button now disabled).
    if (!shown->focusWidget())
    {
        if (auto* widget = qobject_cast<QWidget*>(first); widget && widget != shown && widget->isEnabled())
            widget->setFocus(Qt::OtherFocusReason);
        if (!shown->focusWidget() && i_themeSizeText)
        {
            shown->makeFirstResponder(nullptr);
            shown->makeFirstResponder(i_themeSizeText);
        }
    }
}

ThemedPaletteInfo ThemeEditorWindowController::getTheme() const
{
    ThemedPaletteInfo info;
    info.mUseDefaultInstead = false;
    const qsizetype which =
        i_themeSelectionStepper ? qsizetype(i_themeSelectionStepper->intValue()) : i_themeNames.indexOf(kTraditional);
    info.mTheme = which >= 0 && which < i_themeNames.size() ? i_themeNames.at(which) : kTraditional;
    info.mUseTitle = Checked(i_themeUseTitle);
    info.mShrink = Checked(i_themeShrink);
    info.mUseText = Checked(i_themeUseText);
    info.mUseIcon = Checked(i_themeUseIcon);
    info.mUseTrigger = Checked(i_themeUseTrigger);
    info.mCenterText = Checked(i_themeCenterText);
    if (i_themeOpacity)
        info.mOpacity = int32_t(qRound(i_themeOpacity->doubleValue()));
    if (i_themeSizeStepper)
        info.mSize = int32_t(i_themeSizeStepper->intValue());
    if (i_themeColumnsStepper)
        info.mColumns = int32_t(i_themeColumnsStepper->intValue());
    info.mHorizontalFirst = Checked(i_themeHorizontalFirst);
    return info;
}

void ThemeEditorWindowController::doThemeSet(const ThemedPaletteInfo& info)
{
    i_themeUseDefaultInstead = info.mUseDefaultInstead;
    qsizetype which = i_themeNames.indexOf(info.mTheme);
    if (which < 0)
    {
        QVAssertFailed("which != NSNotFound");
        // A name no theme answers to (a pasted or hand-made dictionary) shows as the theme the
        // palettes fall back to.
        which = i_themeNames.indexOf(kTraditional);
    }
    if (i_themeSelectionStepper && which >= 0)
        i_themeSelectionStepper->setIntValue(which);
    if (i_themeName)
        i_themeName->setStringValue(getTheme().mTheme);
    SetChecked(i_themeUseTitle, info.mUseTitle);
    SetChecked(i_themeShrink, info.mShrink);
    SetChecked(i_themeUseText, info.mUseText);
    SetChecked(i_themeUseIcon, info.mUseIcon);
    SetChecked(i_themeUseTrigger, info.mUseTrigger);
    SetChecked(i_themeCenterText, info.mCenterText);
    if (i_themeOpacity)
        i_themeOpacity->setDoubleValue(info.mOpacity);
    if (i_themeSizeStepper)
        i_themeSizeStepper->setIntValue(info.mSize);
    if (i_themeColumnsStepper)
        i_themeColumnsStepper->setIntValue(info.mColumns);
    // The fields show what the steppers kept, which is within their limits.
    if (i_themeSizeText && i_themeSizeStepper)
        i_themeSizeText->setIntValue(i_themeSizeStepper->intValue());
    if (i_themeColumnsText && i_themeColumnsStepper)
        i_themeColumnsText->setIntValue(i_themeColumnsStepper->intValue());
    SetChecked(i_themeHorizontalFirst, info.mHorizontalFirst);
}

void ThemeEditorWindowController::save(const ThemedPaletteInfo& info)
{
    if (!i_uid)
        return;
    XNotificationCenter::PostNotification(ThemeEditorWindowController::kChangedNotification,
                                          QVariantMap{{QStringLiteral("UID"), *i_uid},
                                                      {QStringLiteral("Value"), info.GetPropertyList()},
                                                      {QStringLiteral("UseDefaultInstead"), i_themeUseDefaultInstead}});
}

void ThemeEditorWindowController::doThemeChanged(QObject*)
{
    if (!i_uid)
        return;
    i_canRevert = true;
    i_themeUseDefaultInstead = false;
    const ThemedPaletteInfo info = getTheme();
    if (i_themeName)
        i_themeName->setStringValue(info.mTheme);
    save(info);
    UpdateThemePaletteViewSize(i_themePaletteController->UpdateTheme(info));
}

void ThemeEditorWindowController::doThemeStyleSet(const ThemedPaletteInfo& info)
{
    doThemeSet(info);
    // What the controls kept: a pasted size or column count beyond their limits is not taken.
    ThemedPaletteInfo kept = getTheme();
    kept.mUseDefaultInstead = info.mUseDefaultInstead;
    save(kept);
    UpdateThemePaletteViewSize(i_themePaletteController->UpdateTheme(kept));
}

bool ThemeEditorWindowController::doThemeTextChanged(QVTextField* field, QVStepper* stepper)
{
    if (!field || !stepper)
        return false;
    bool apply = false;
    const QString text = field->stringValue();
    if (!text.isEmpty())
    {
        QString rest = text.trimmed();
        rest.remove(0, qsizetype(std::find_if(rest.cbegin(), rest.cend(), [](QChar c) { return c != u'0'; }) -
                                 rest.cbegin()));
        if (rest.isEmpty())
        {
        }
        else if (std::all_of(rest.cbegin(), rest.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        {
            bool ok = false;
            const int value = rest.toInt(&ok);
            if (ok && QString::number(value) == rest && value >= stepper->minValue() && value <= stepper->maxValue())
            {
                stepper->setIntValue(value);
                apply = true;
            }
        }
        else
        {
            XErrorBeep("Invalid number");
            field->setIntValue(stepper->intValue());
            SelectAllText(field);
            apply = true;
        }
    }
    field->setTextColor(std::nullopt);
    return apply;
}

void ThemeEditorWindowController::StepperChanged(QVTextField* field, QVStepper* stepper)
{
    if (field && stepper)
    {
        field->setIntValue(stepper->intValue());
        field->setTextColor(std::nullopt);
        SelectAllText(field);
    }
    doThemeChanged(stepper);
}

void ThemeEditorWindowController::doThemeSizeTextChanged(QObject* sender)
{
    if (doThemeTextChanged(i_themeSizeText, i_themeSizeStepper))
        doThemeChanged(sender);
}

void ThemeEditorWindowController::doThemeSizeStepperChanged(QObject*)
{
    StepperChanged(i_themeSizeText, i_themeSizeStepper);
}

void ThemeEditorWindowController::doThemeColumnsTextChanged(QObject* sender)
{
    if (doThemeTextChanged(i_themeColumnsText, i_themeColumnsStepper))
        doThemeChanged(sender);
}

void ThemeEditorWindowController::doThemeColumnsStepperChanged(QObject*)
{
    StepperChanged(i_themeColumnsText, i_themeColumnsStepper);
}

void ThemeEditorWindowController::doThemeCopy(QObject*)
{
    const QImage picture = mPreviewView ? mPreviewView->grab().toImage() : QImage();
    const QVResult<void> written =
        Platform::XPasteboard::Current().Write(ThemeEditorPasteboardItem::Contents(getTheme(), picture));
    if (!written)
        QVLog("always", "Copying the palette style failed: %@", written.error());
    updateButtons();
}

void ThemeEditorWindowController::doThemePaste(QObject*)
{
    QPointer<ThemeEditorWindowController> self(this);
    Platform::XPasteboard::Current().ReadFirst(
        {ThemeEditorPasteboardItem::kType},
        [self](Platform::XPasteboard::FirstEntry entry)
        {
            if (!self || !entry || !*entry || (*entry)->mimeType != ThemeEditorPasteboardItem::kType)
                return;
            const std::optional<QVariantMap> dictionary = ThemeEditorPasteboardItem::DictionaryFromBytes((*entry)->Bytes());
            if (!dictionary || !self->i_uid)
                return;
            self->i_canRevert = true;
            self->doThemeStyleSet(ThemeEditorPasteboardItem::SettingsFromDictionary(*dictionary));
        });
}

void ThemeEditorWindowController::doThemeRevert(QObject*)
{
    if (!i_uid)
        return;
    i_canRevert = false;
    ThemedPaletteInfo info = i_revertInfo;
    if (info.mUseDefaultInstead)
    {
        info = ThemedPaletteInfo(ThemedPaletteInfoKinds::kDefault);
        info.mUseDefaultInstead = true;
    }
    doThemeStyleSet(info);
}

void ThemeEditorWindowController::doThemeDefault(QObject*)
{
    if (!i_uid)
        return;
    i_canRevert = true;
    ThemedPaletteInfo info;
    if (i_isDefault)
    {
        info.mUseDefaultInstead = false;
        info.mCenterText = false;
    }
    else
    {
        info = ThemedPaletteInfo(ThemedPaletteInfoKinds::kDefault);
        info.mUseDefaultInstead = true;
    }
    doThemeStyleSet(info);
}

void ThemeEditorWindowController::RefreshPasteboardState()
{
    Platform::XPasteboard& pasteboard = Platform::XPasteboard::Current();
    const qint64 count = pasteboard.ChangeCount();
    if (count == mPasteboardChangeCount)
        return;
    mPasteboardChangeCount = count;
    QPointer<ThemeEditorWindowController> self(this);
    pasteboard.ReadFirst({ThemeEditorPasteboardItem::kType},
                         [self](Platform::XPasteboard::FirstEntry entry)
                         {
                             if (!self)
                                 return;
                             const bool has = entry && *entry && (*entry)->mimeType == ThemeEditorPasteboardItem::kType;
                             if (has == self->mPasteboardHasTheme)
                                 return;
                             self->mPasteboardHasTheme = has;
                             self->updateButtons();
                         });
}

void ThemeEditorWindowController::updateButtons()
{
    RefreshPasteboardState();
    const bool connected = i_uid.has_value();
    SetEnabled(i_themePasteStyle, connected && mPasteboardHasTheme);
    SetEnabled(i_themeRevertStyle, connected && i_canRevert);
    if (i_themeDefaultStyle)
    {
        i_themeDefaultStyle->setTitle(i_isDefault ? QStringLiteral("Reset") : QStringLiteral("Default"));
        i_themeDefaultStyle->setAccessibleName(i_isDefault ? QStringLiteral("Reset Style") : QStringLiteral("Default Style"));
        SetEnabled(i_themeDefaultStyle, connected && (i_isDefault || !i_themeUseDefaultInstead));
    }
    SetEnabled(i_themeUseTrigger, connected && !i_isConflict);
    SetEnabled(i_themeShrink, connected && !i_isConflict);
    SetEnabled(i_themeHorizontalFirst, connected && i_themeColumnsStepper && i_themeColumnsStepper->intValue() >= 2);
    SetEnabled(i_themeCenterText, connected && Checked(i_themeUseText));
    for (QWidget* control : std::initializer_list<QWidget*>{i_themeSelectionStepper, i_themeOpacity, i_themeSizeStepper,
                                                            i_themeSizeText, i_themeColumnsStepper, i_themeColumnsText,
                                                            i_themeUseIcon, i_themeUseText, i_themeUseTitle})
        SetEnabled(control, connected);
}

void ThemeEditorWindowController::UpdateThemePaletteViewSize(QSizeF size)
{
    if (!i_themeBackground || !mPreviewView)
        return;
    QVAssertText(mPreviewView->parentWidget() == i_themeBackground,
                 "i_themeBackground == i_themePaletteController.view.superview");
    i_themeBackground->setMinimumSize(size + QSizeF(40, 40));
    mPreviewView->setFrame(QRectF(QPointF(20, 20), size));
    i_themeBackground->setBackgroundFrame(QRectF(QPointF(0, 0), i_themeBackground->minimumSize()));
    mPreviewView->update();
    i_themeBackground->update();
    updateButtons();
}

bool ThemeEditorWindowController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window())
    {
        if (event->type() == QEvent::Close)
            // The connection stays; the button that made it asks for the disconnection.
            XNotificationCenter::PostNotification(ThemeEditorWindowController::kChangedNotification);
        else if (event->type() == QEvent::Resize && i_themeBackground)
            i_themeBackground->setBackgroundFrame(QRectF(QPointF(0, 0), i_themeBackground->frame().size()));
    }
    return QVWindowController::eventFilter(watched, event);
}
