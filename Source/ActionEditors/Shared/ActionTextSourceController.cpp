#include "ActionEditors/Shared/ActionTextSourceController.h"

#include <algorithm>

#include "Defines/QVFileTypes.h"
#include "Defines/QVVariables.h"
#include "EditorFields/Files/FileReferenceButtonController.h"
#include "EditorFields/Files/FileReferenceSaveButtonController.h"
#include "HIFramework/QVControlExtensions.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVViewExtensions.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/RyViewAnimation.h"
#include "MFramework/CSClipboardDomain.h"
#include "Utility/Colors/NamedColors.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVRegexExtension.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"

namespace
{
// The kind menu's tags are the kind + 1; the processing-mode menu's the mode + 1.
int64_t TextSourceKindTag(ActionTextSourceType kind)
{
    return int64_t(kind) + 1;
}

constexpr int64_t kTextSourceSameAsSourceTag = 2;
constexpr int64_t kTextSourceTextTag = 7;
constexpr int64_t kTextSourceNothingTag = 1;
constexpr int kTextSourceMaximumTextHeight = 400;

bool TextSourceShown(const QWidget* widget)
{
    if (!widget || widget->isHidden())
        return false;
    for (const QWidget* ancestor = widget->parentWidget(); ancestor && !ancestor->isWindow();
         ancestor = ancestor->parentWidget())
        if (ancestor->isHidden())
            return false;
    return true;
}
} // namespace

void ActionTextSourceController::InstallClasses()
{
    QVLayoutLoader::RegisterOwnerClass(staticMetaObject, [] { return new ActionTextSourceController; });
}

ActionTextSourceController::ActionTextSourceController() = default;

ActionTextSourceController::~ActionTextSourceController()
{
    if (mObservingClipboards)
        XNotificationCenter::RemoveApplicationInternalObserver(this);
    if (mNamedClipboard)
        mNamedClipboard->setController(nullptr);
    if (fileReferenceButtonController)
        fileReferenceButtonController->setDelegate(nullptr);
    if (fileReferenceSaveButtonController)
        fileReferenceSaveButtonController->setDelegate(nullptr);
    if (mText)
        mText->setDelegate(nullptr);
}

std::unique_ptr<ActionTextSourceController>
ActionTextSourceController::SetupWithDelegate(ActionTextSourceProtocol* delegate, QVView* holder, const QString& label,
                                              const ActionTextSource& source)
{
    return Create(delegate, nullptr, holder, label, source);
}

std::unique_ptr<ActionTextSourceController>
ActionTextSourceController::SetupWithDelegate(ActionTextDestinationProtocol* delegate, QVView* holder,
                                              const QString& label, const ActionTextDestination& destination)
{
    return Create(nullptr, delegate, holder, label, destination);
}

std::unique_ptr<ActionTextSourceController>
ActionTextSourceController::Create(ActionTextSourceProtocol* source, ActionTextDestinationProtocol* destination,
                                   QVView* holder, const QString& label, const ActionTextEither& either)
{
    auto controller = std::make_unique<ActionTextSourceController>();
    controller->mSourceDelegate = source;
    controller->mDestinationDelegate = destination;
    controller->mIsDestination = destination != nullptr;
    if (!qvr::qvr_cachedNibNamed(QStringLiteral("ActionTextSourceView"), controller.get()) || !controller->mView ||
        !controller->SetupWithDelegate(label, either))
    {
        QVAssertFailed("controller");
        return nullptr;
    }
    qvr::flipAutoresizingMask(controller->mView);
    if (holder)
    {
        RyViewAnimation::setHeightBySlidingToHeight(int(controller->mView->frame().height()), holder, false);
        holder->addSubview(controller->mView);
        controller->mView->setFrame(holder->bounds());
        // A holder already on screen shows what is added to it only when told.
        controller->mView->show();
    }
    return controller;
}

bool ActionTextSourceController::NothingEverValid()
{
    if (mIsDestination)
        return mDestinationDelegate && mDestinationDelegate->actionTextSourceControllerIsNothingEverValid(this);
    return mSourceDelegate && mSourceDelegate->actionTextSourceControllerIsNothingEverValid(this);
}

bool ActionTextSourceController::SourceEverValid()
{
    return mIsDestination && mDestinationDelegate && mDestinationDelegate->actionTextSourceControllerIsSourceEverValid(this);
}

void ActionTextSourceController::Name(const QString& label)
{
    // A screen reader tells two choosers of one pane apart by the owner's label.
    const QString base =
        label.isEmpty() ? qvr::localized(mIsDestination ? u"Destination"_qs : u"Source"_qs) : label;
    const std::pair<QWidget*, QString> names[] = {
        {sourceMenu, base},
        {variableTextField, base + u" Variable"_qs},
        {mVariablePopUp, base + u" Variables"_qs},
        {environmentVariableTextField, base + u" Environment Variable"_qs},
        {calculationTextField, base + u" Calculation"_qs},
        {mNamedClipboardPopUp, base + u" Clipboard"_qs},
        {mTextOutlet, base + u" Text"_qs},
        {textProcessingModeMenu, base + u" Processing Mode"_qs},
        {textInsertTokenMenu, base + u" Insert Token"_qs},
        {mFilePathTextField, base + u" File"_qs},
        {mFileButton, base + u" Choose File"_qs},
    };
    for (const auto& [widget, name] : names)
        if (widget)
            widget->setAccessibleName(name);
}

bool ActionTextSourceController::SetupWithDelegate(const QString& label, const ActionTextEither& either)
{
    if (!sourceMenu || !variableTextField || !environmentVariableTextField || !calculationTextField ||
        !mNamedClipboardPopUp || !textContainerContainer || !mTextContainerOutlet || !mTextOutlet ||
        !textProcessingModeMenu || !mFilePathTextField || !mFileButton)
        return false;
    mText = mTextOutlet;
    Name(label);
    // 1. The label, sized to fit.
    if (labelTextField)
    {
        labelTextField->setStringValue(label);
        qvr::qvr_resizeHorizontallyToFit(labelTextField);
    }
    // Sub-controllers, with the chooser as their delegate.
    variablePopupMenuController = std::make_unique<VariablePopupMenuController>(mVariablePopUp, variableTextField, this);
    insertTokenPopupMenuController =
        std::make_unique<InsertTokenPopupMenuController>(textInsertTokenMenu, mText, this);
    mNamedClipboard = std::make_unique<NamedClipboardPopupMenuController>(mNamedClipboardPopUp, this);
    mNamedClipboard->setController(this);
    for (QVControl* control : {static_cast<QVControl*>(variableTextField), static_cast<QVControl*>(environmentVariableTextField),
                               static_cast<QVControl*>(calculationTextField), static_cast<QVControl*>(sourceMenu.data()),
                               static_cast<QVControl*>(textProcessingModeMenu.data())})
        control->setTarget(this);
    sourceMenu->setAction(QByteArrayLiteral("doSourceChanged:"));
    variableTextField->setAction(QByteArrayLiteral("doVariableChanged:"));
    environmentVariableTextField->setAction(QByteArrayLiteral("doEnvironmentVariableChanged:"));
    calculationTextField->setAction(QByteArrayLiteral("doCalculationChanged:"));
    textProcessingModeMenu->setAction(QByteArrayLiteral("doProcessingModeChanged:"));
    mText->setDelegate(this);

    // 2. The variable names.
    variableTextField->setStringValue(either.GetVariableName());
    environmentVariableTextField->setStringValue(either.GetEnvironmentVariable());
    // 3. The text and its processing mode.
    mText->setMaximumResizeHeight(kTextSourceMaximumTextHeight);
    mText->setActionStringValue(either.GetText(), QVPreferences::ScriptFontType(0));
    textProcessingModeMenu->selectItemWithTag(int64_t(either.GetProcessingMode()) + 1);
    qvr::qvr_justResizePopUpButtonHorizontallyFromRightToFit(textProcessingModeMenu);
    // 4. The file button of the role.
    if (mIsDestination)
        fileReferenceSaveButtonController =
            std::make_unique<FileReferenceSaveButtonController>(this, mFilePathTextField, mFileButton);
    else
        fileReferenceButtonController =
            std::make_unique<FileReferenceButtonController>(this, mFilePathTextField, mFileButton);
    usedFileReferenceButtonController()->setHidden(true);
    usedFileReferenceButtonController()->setPath(either.GetPath());
    // 5. The calculation.
    calculationTextField->setStringValue(either.GetCalculation());
    // 6. The text band lies outside the view until the Text kind shows.
    textProcessingModeMenu->setHidden(true);
    textContainerContainer->setHidden(true);
    mTextContainerOutlet->removeFromSuperview();
    mTextContainerOutlet->hide();
    mTextContainer.reset(mTextContainerOutlet);
    mView->setFrameSize(QSizeF(mView->frame().width(), textContainerContainer->frame().y()));
    // 7. The kinds this role and owner offer.
    QVMenu* menu = sourceMenu->menu();
    if (mIsDestination)
    {
        qvr::qvr_removeItemsWithTag(menu, kTextSourceTextTag);
        if (SourceEverValid())
        {
            mObservingMenu = true;
            connect(sourceMenu, &QVPopUpButton::willPopUp, this, &ActionTextSourceController::MenuWillPopUp);
        }
        else
            qvr::qvr_removeItemsWithTag(menu, kTextSourceSameAsSourceTag);
    }
    else
        qvr::qvr_removeItemsWithTag(menu, kTextSourceSameAsSourceTag);
    if (!NothingEverValid())
        qvr::qvr_removeItemsWithTag(menu, kTextSourceNothingTag);
    // 8. The value's kind and clipboard.
    if (!sourceMenu->selectItemWithTag(TextSourceKindTag(either.GetSourceType())))
        sourceMenu->selectItemAtIndex(-1);
    mNamedClipboard->setNamedClipboardUID(either.GetClipboardReference().GetClipboardUID());
    // 9. Its controls.
    updateVisiblesForSourceType(either.GetSourceType(), false);
    // 10. A named clipboard's new name shows when the clipboards change.
    mObservingClipboards = true;
    XNotificationCenter::AddApplicationInternalObserver(
        this,
        [this](const XNotification&) {
            if (mNamedClipboard)
                mNamedClipboard->updateTitle();
        },
        kQVClipDataChangedNotification);
    return true;
}

void ActionTextSourceController::LayoutKindRow()
{
    // The kind menu follows the label, and the kind's own controls follow the menu, keeping
    // their right edges.
    constexpr double gap = 6;
    double left = sourceMenu->frame().x();
    if (labelTextField)
        left = labelTextField->stringValue().isEmpty() ? labelTextField->frame().x()
                                                       : labelTextField->frame().right() + gap;
    QRectF menu = sourceMenu->frame();
    menu.moveLeft(left);
    sourceMenu->setFrame(menu);
    const double fieldsLeft = menu.right() + gap;
    for (QVView* field : {static_cast<QVView*>(variableTextField.data()), static_cast<QVView*>(environmentVariableTextField.data()),
                          static_cast<QVView*>(calculationTextField.data()), static_cast<QVView*>(mFilePathTextField.data())})
    {
        QRectF frame = field->frame();
        frame.setLeft(std::min(fieldsLeft, frame.right() - 60));
        field->setFrame(frame);
    }
    QRectF clipboard = mNamedClipboardPopUp->frame();
    clipboard.moveLeft(fieldsLeft);
    mNamedClipboardPopUp->setFrame(clipboard);
}

FileReferenceControllerProtocol* ActionTextSourceController::usedFileReferenceButtonController() const
{
    if (mIsDestination)
        return fileReferenceSaveButtonController.get();
    return fileReferenceButtonController.get();
}

ActionTextSourceType ActionTextSourceController::SelectedKind() const
{
    return ActionTextSourceType(sourceMenu ? sourceMenu->selectedTag() - 1 : int64_t(ActionTextSourceType::kClipboard));
}

QObject* ActionTextSourceController::desiredFirstResponder() const
{
    if (TextSourceShown(variableTextField))
        return variableTextField;
    if (TextSourceShown(environmentVariableTextField))
        return environmentVariableTextField;
    if (TextSourceShown(calculationTextField))
        return calculationTextField;
    if (mText && mTextAttached && !qvr::isHiddenOrHasHiddenAncestorOrIsNotInWindow(mText))
        return mText;
    if (FileReferenceControllerProtocol* file = usedFileReferenceButtonController(); file && !file->isHidden())
        return file->desiredFirstResponder();
    return nullptr;
}

void ActionTextSourceController::updateVisiblesForSourceType(ActionTextSourceType kind, bool forceFirstResponder)
{
    using enum ActionTextSourceType;
    // 1. What does not belong to the kind goes.
    variableTextField->setHidden(kind != kVariable);
    mVariablePopUp->setHidden(kind != kVariable);
    environmentVariableTextField->setHidden(kind != kEnvironmentVariable);
    mNamedClipboardPopUp->setHidden(kind != kNamedClipboard);
    usedFileReferenceButtonController()->setHidden(kind != kFile);
    textProcessingModeMenu->setHidden(kind != kText);
    calculationTextField->setHidden(kind != kCalculation);
    const bool hideText = kind != kText;
    // 2., 3.
    sourceMenu->resizePopUpButtonHorizontallyToFit();
    LayoutKindRow();
    const QRectF band = textContainerContainer->frame();
    const int height = int(hideText ? band.y() : band.y() + band.height());
    // 4. The kind's own controls and the control it would focus.
    QObject* candidate = nullptr;
    bool wasHidden = false;
    switch (kind)
    {
    case kNamedClipboard:
        mNamedClipboardPopUp->setHidden(false);
        break;
    case kVariable:
        variableTextField->setHidden(false);
        mVariablePopUp->setHidden(false);
        candidate = variableTextField;
        break;
    case kText:
        qvr::qvr_justResizePopUpButtonHorizontallyFromRightToFit(textProcessingModeMenu);
        textProcessingModeMenu->setHidden(false);
        candidate = mText;
        wasHidden = textContainerContainer->isHidden();
        break;
    case kCalculation:
        calculationTextField->setHidden(false);
        candidate = calculationTextField;
        break;
    case kEnvironmentVariable:
        environmentVariableTextField->setHidden(false);
        candidate = environmentVariableTextField;
        break;
    case kFile:
        usedFileReferenceButtonController()->setHidden(false);
        candidate = usedFileReferenceButtonController()->desiredFirstResponder();
        break;
    default:
        break;
    }
    // The focus follows a control that only now appears (the controls of kinds other than Text
    // were all hidden above, so they count as new when their kind was not shown before).
    const bool wantFocus = forceFirstResponder || (kind == kText ? wasHidden : false);
    // 5. The text band slides in or out with the view's height.
    if (textContainerContainer->isHidden() != hideText)
    {
        if (!hideText && !mTextAttached && mTextContainer)
        {
            QVView* area = mTextContainer.release();
            textContainerContainer->addSubview(area);
            area->setFrame(textContainerContainer->bounds());
            area->show();
            mTextAttached = true;
        }
        RyViewAnimation::Animations animations;
        RyViewAnimation::addAnimationsForSlidingToHeight(height, mView, animations);
        RyViewAnimation::addAnimationsForSettingHidden(hideText, textContainerContainer,
                                                       wantFocus ? candidate : nullptr, animations);
        RyViewAnimation::processQVAnimations(animations, true);
    }
    // 6.
    if (wantFocus && candidate)
        RyViewAnimation::safeMakeFirstResponder(candidate);
}

ActionTextEither ActionTextSourceController::FreshValue(ActionTextSourceType kind) const
{
    using enum ActionTextSourceType;
    ActionTextEither value(kClipboard);
    value.SetSourceType(kind);
    switch (kind)
    {
    case kNamedClipboard:
        value.SetClipboardUID(mNamedClipboard->namedClipboardUID());
        break;
    case kVariable:
        // A field without a valid name keeps the default name, which the action can save.
        if (const std::optional<QString> name = QVVariables::ValidVariable(variableTextField->stringValue()))
            value.SetVariable(*name);
        else
            QVAssertFailed("variable");
        break;
    case kText:
        value.SetText(mText ? mText->actionStringValue() : QString(),
                      TokenTextProcessingModeType(textProcessingModeMenu->selectedTag() - 1));
        break;
    case kCalculation:
        value.SetCalculation(calculationTextField->stringValue());
        break;
    case kEnvironmentVariable:
        if (const QString name = environmentVariableTextField->stringValue().trimmed();
            IsValidEnvironmentVariableName(name))
            value.SetEnvironmentVariable(name);
        else
            QVAssertFailed("environmentVariable");
        break;
    case kFile:
        value.SetPath(usedFileReferenceButtonController()->path());
        break;
    default:
        break;
    }
    return value;
}

void ActionTextSourceController::doSourceChanged(QObject*)
{
    const ActionTextSourceType kind = SelectedKind();
    const ActionTextEither value = FreshValue(kind);
    updateVisiblesForSourceType(kind, true);
    madeChange(value);
}

void ActionTextSourceController::doVariableChanged(QObject*)
{
    const std::optional<QString> name = QVVariablesEditor::SetVariableFieldColor(
        variableTextField, QVVariablesEditor::kColorDisallowIndex, QVVariablesEditor::kColorDisallowTextTokens,
        QVVariablesEditor::kColorSetLastSelected, QVVariablesEditor::kColorDisallowEmpty);
    if (!name)
        return;
    ActionTextEither value(ActionTextSourceType::kVariable);
    value.SetVariable(*name);
    madeChange(value);
}

void ActionTextSourceController::variablePopupMenuDidSetVariable(VariablePopupMenuController*)
{
    doVariableChanged(variableTextField);
}

bool ActionTextSourceController::IsValidEnvironmentVariableName(const QString& trimmed)
{
    static const QString pattern = QStringLiteral("\\A\\p{Alpha}[\\p{alnum}_]*\\z");
    return !trimmed.isEmpty() && qvr::isMatchedByRegex(trimmed, pattern);
}

void ActionTextSourceController::doEnvironmentVariableChanged(QObject*)
{
    const QString name = environmentVariableTextField->stringValue().trimmed();
    if (name.isEmpty())
    {
        environmentVariableTextField->setTextColor(NamedColors::textNormal().Resolve());
        return;
    }
    if (!IsValidEnvironmentVariableName(name))
    {
        environmentVariableTextField->setTextColor(NamedColors::textError().Resolve());
        return;
    }
    environmentVariableTextField->setTextColor(NamedColors::textNormal().Resolve());
    ActionTextEither value(ActionTextSourceType::kEnvironmentVariable);
    value.SetEnvironmentVariable(name);
    madeChange(value);
}

void ActionTextSourceController::doCalculationChanged(QObject*)
{
    ActionTextEither value(ActionTextSourceType::kCalculation);
    value.SetCalculation(calculationTextField->stringValue());
    madeChange(value);
}

void ActionTextSourceController::doTextChanged(ActionOnChangeTextView*)
{
    madeChange(FreshValue(ActionTextSourceType::kText));
}

void ActionTextSourceController::doProcessingModeChanged(QObject*)
{
    madeChange(FreshValue(ActionTextSourceType::kText));
    qvr::qvr_justResizePopUpButtonHorizontallyFromRightToFit(textProcessingModeMenu);
}

void ActionTextSourceController::insertTokenPopupMenuDidInsertTokenInto(InsertTokenPopupMenuController*, QWidget*)
{
    doTextChanged(mText);
}

bool ActionTextSourceController::namedClipboardPopupMenuDisplay(NamedClipboardPopupMenuController*, int32_t)
{
    return false;
}

void ActionTextSourceController::namedClipboardPopupMenuSelectNamedClipboard(NamedClipboardPopupMenuController*,
                                                                             const QString& uid)
{
    ActionTextEither value(ActionTextSourceType::kNamedClipboard);
    value.SetClipboardUID(uid);
    madeChange(value);
}

void ActionTextSourceController::fileReferenceButtonSetPath(FileReferenceButtonController*, const QString& path)
{
    ActionTextEither value(ActionTextSourceType::kFile);
    value.SetPath(path);
    madeChange(value);
}

void ActionTextSourceController::fileReferenceButtonSetPath(FileReferenceSaveButtonController*, const QString& path)
{
    ActionTextEither value(ActionTextSourceType::kFile);
    value.SetPath(path);
    madeChange(value);
}

bool ActionTextSourceController::fileReferenceButtonCanChooseDirectory(FileReferenceButtonController*)
{
    return false;
}

bool ActionTextSourceController::fileReferenceButtonShouldShowFilename(FileReferenceButtonController*,
                                                                       const QString& path)
{
    return QVFileTypes::ShouldShowTextFilename(path);
}

void ActionTextSourceController::madeChange(const ActionTextEither& value)
{
    if (mIsDestination)
    {
        ActionTextDestination destination;
        static_cast<ActionTextEither&>(destination) = value;
        if (mDestinationDelegate)
            mDestinationDelegate->actionTextSourceControllerSetDestination(this, destination);
        else
            QVAssertFailed("delegate");
        return;
    }
    ActionTextSource source;
    static_cast<ActionTextEither&>(source) = value;
    if (mSourceDelegate)
        mSourceDelegate->actionTextSourceControllerSetSource(this, source);
    else
        QVAssertFailed("delegate");
}

void ActionTextSourceController::setDestinationToSystemClipboard()
{
    if (!mIsDestination)
    {
        QVAssertFailed("isDestination");
        return;
    }
    sourceMenu->selectItemWithTag(TextSourceKindTag(ActionTextSourceType::kClipboard));
    updateVisiblesForSourceType(ActionTextSourceType::kClipboard, false);
}

void ActionTextSourceController::MenuWillPopUp()
{
    const bool valid = SourceEverValid() && mDestinationDelegate &&
                       mDestinationDelegate->actionTextSourceControllerIsSourceValid(this);
    for (QAction* item : sourceMenu->menu()->actions())
        if (auto* menuItem = qobject_cast<QVMenuItem*>(item); menuItem && menuItem->tag() == kTextSourceSameAsSourceTag)
            menuItem->setEnabled(valid);
}

void ActionTextSourceController::largeTextChanged()
{
    if (mText)
        mText->setScriptFontType(QVPreferences::ScriptFontType(0));
}
