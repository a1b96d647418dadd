#include "EditorFields/Scripts/ScriptSourceController.h"

#include <cmath>

#include <QPlainTextEdit>

#include "Actions/Sources/AsyncNSTask.h"
#include "EditorFields/Scripts/ScriptIncludedVariablesMenu.h"
#include "EditorFields/Scripts/ScriptSyntaxHighlighter.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVViewExtensions.h"
#include "HIFramework/RyViewAnimation.h"
#include "Utility/CachedCompiledScripts/CachedCompiledScripts.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"

ScriptSourceController::ScriptSourceController() = default;

ScriptSourceController::~ScriptSourceController()
{
    Forget();
    delete mHighlighter;
}

void ScriptSourceController::Forget()
{
    mDelegate = nullptr;
    if (mObserving)
        XNotificationCenter::RemoveApplicationInternalObserver(this);
    mObserving = false;
}

bool ScriptSourceController::initializeDetailView()
{
    if (!qvr::qvr_cachedNibNamed(QStringLiteral("ScriptSource"), this) || !i_containerView || !i_fileControlsView ||
        !i_textControlsView || !i_scriptText)
    {
        QVAssertFailed("false");
        return false;
    }
    mFileButtonController = new FileReferenceButtonController(this, i_filePathTextField, i_fileReferenceButton);
    mFileButtonController->setParent(this);
    if (i_includedVariablesButton)
    {
        i_includedVariablesButton->setPullsDown(true);
        i_includedVariablesButton->menu()->setDelegate(this);
    }
    i_textControlsView->setHidden(true);
    i_fileControlsView->setHidden(false);
    i_textControlsView->setFrameOrigin(QPointF(0, 0));
    i_fileControlsView->setFrameOrigin(QPointF(0, 0));
    if (mView)
    {
        i_containerView->setFrame(QRectF(0, 0, mView->bounds().width(), i_fileControlsView->frame().height()));
        RyViewAnimation::setHeightBySlidingToHeight(int(i_containerView->frame().height()), mView, false);
        i_containerView->setAutoresizingMask(mView->autoresizingMask());
        mView->addSubview(i_containerView);
    }
    i_scriptText->setMaximumResizeHeight(400);
    // Qt's text view substitutes no quotes or dashes, which a script must never get.
    i_scriptText->setDelegate(this);
    XNotificationCenter::AddApplicationInternalObserver(
        this, [this](const XNotification& notification) { handleCompiledTextResult(notification); },
        CachedCompiledScripts::kCompiledTextResultNotification);
    mObserving = true;
    return true;
}

void ScriptSourceController::setFields()
{
    if (!mDelegate)
        return;
    if (mFileButtonController)
        mFileButtonController->setPath(mDelegate->scriptSourceControllerPath(this));
    if (i_scriptText)
        i_scriptText->setActionStringValue(mDelegate->scriptSourceControllerScriptText(this), ScriptFontType());
    setDisplayedViewIsText();
}

void ScriptSourceController::UpdateHighlighter()
{
    if (!i_scriptText)
        return;
    const bool style = canStyleText() && (mDelegate->scriptSourceControllerIsAppleScript(this) ||
                                          mDelegate->scriptSourceControllerIsJavaScript(this));
    if (!style)
    {
        delete mHighlighter;
        return;
    }
    const auto language = mDelegate->scriptSourceControllerIsJavaScript(this)
                              ? ScriptSyntaxHighlighter::Language::JavaScript
                              : ScriptSyntaxHighlighter::Language::AppleScript;
    if (mHighlighter)
        mHighlighter->setLanguage(language);
    else
        mHighlighter = new ScriptSyntaxHighlighter(language, i_scriptText->textEdit()->document());
}

void ScriptSourceController::setDisplayedViewIsText()
{
    if (!mDelegate || !i_textControlsView || !i_fileControlsView || !i_containerView)
        return;
    const bool isText = mDelegate->scriptSourceControllerIsText(this);
    if (isText && canStyleText())
        styleScriptText(false);
    UpdateHighlighter();
    int d = int(std::trunc(i_textControlsView->frame().height() - i_fileControlsView->frame().height()));
    QVView* show = i_textControlsView;
    QVView* hide = i_fileControlsView;
    QObject* focus = i_scriptText;
    if (!isText)
    {
        std::swap(show, hide);
        focus = mFileButtonController ? mFileButtonController->desiredFirstResponder() : nullptr;
        d = -d;
    }
    if (!show->isHidden())
        return;
    RyViewAnimation::Animations animations;
    RyViewAnimation::addAnimationsForSlidingToHeight(int(i_containerView->frame().height()) + d, i_containerView,
                                                     animations);
    RyViewAnimation::addAnimationsForSettingHidden(true, hide, animations);
    RyViewAnimation::addAnimationsForSettingHidden(false, show, focus, animations);
    RyViewAnimation::processQVAnimations(animations, true);
}

bool ScriptSourceController::canStyleText()
{
    return mDelegate && mDelegate->scriptSourceControllerIsText(this) &&
           mDelegate->scriptSourceControllerCanStyleText(this);
}

void ScriptSourceController::styleScriptText(bool compileNow)
{
    if (!canStyleText())
    {
        QVAssertFailed("self.canStyleText");
        return;
    }
    const QString text = mDelegate->scriptSourceControllerScriptText(this);
    std::optional<QVStyledText> styled;
    if (mDelegate->scriptSourceControllerIsJavaScript(this))
        styled = CachedCompiledScripts::CompiledJavaScript(text, compileNow);
    else if (mDelegate->scriptSourceControllerIsAppleScript(this))
        styled = CachedCompiledScripts::CompiledAppleScript(text, compileNow);
    else
        return;
    if (styled)
        updateToStyledText(*styled);
}

void ScriptSourceController::handleCompiledTextResult(const XNotification& notification)
{
    if (!mDelegate)
    {
        QVAssertFailed("i_delegate");
        return;
    }
    const QVariantMap info = notification.userInfo.value_or(QVariantMap());
    const QVariant source = info.value(QStringLiteral("Source"));
    if (source.typeId() != QMetaType::QString)
    {
        QVAssertFailed("source");
        return;
    }
    const auto flag = [&](const char* key) {
        const QVariant value = info.value(QString::fromLatin1(key));
        return value.typeId() == QMetaType::Bool && value.toBool();
    };
    const bool matchesLanguage = (mDelegate->scriptSourceControllerIsJavaScript(this) && flag("JavaScript")) ||
                                 (mDelegate->scriptSourceControllerIsAppleScript(this) && flag("AppleScript"));
    const QString current = mDelegate->scriptSourceControllerScriptText(this);
    if (!matchesLanguage || current != source.toString())
        return;
    const QVariant result = info.value(QStringLiteral("Result"));
    if (result.canConvert<QVStyledText>() && result.typeId() == qMetaTypeId<QVStyledText>())
        updateToStyledText(result.value<QVStyledText>());
    else
        updateToPlainText(current);
}

void ScriptSourceController::updateToStyledText(const QVStyledText& text)
{
    if (!i_scriptText)
        return;
    const bool preserve = i_scriptText->preserveSelectedRange();
    i_scriptText->setPreserveSelectedRange(true);
    i_scriptText->setActionAttributedStringValue(text);
    i_scriptText->setPreserveSelectedRange(preserve);
}

void ScriptSourceController::updateToPlainText(const QString& text)
{
    if (!i_scriptText)
        return;
    const bool preserve = i_scriptText->preserveSelectedRange();
    i_scriptText->setPreserveSelectedRange(true);
    i_scriptText->setActionStringValue(text, ScriptFontType());
    i_scriptText->setPreserveSelectedRange(preserve);
}

void ScriptSourceController::largeTextChanged()
{
    if (mDelegate && i_scriptText)
        i_scriptText->setScriptFontType(ScriptFontType());
}

QVPreferences::ScriptFontType ScriptSourceController::ScriptFontType()
{
    const int32_t type = mDelegate ? mDelegate->scriptSourceControllerScriptFontType(this) : 0;
    return type >= 0 && type < QVPreferences::kScriptFontTypeCount ? QVPreferences::ScriptFontType(type)
                                                                   : QVPreferences::kScriptFontNormal;
}

QObject* ScriptSourceController::desiredFirstResponder()
{
    if (i_scriptText && !qvr::isHiddenOrHasHiddenAncestorOrIsNotInWindow(i_scriptText))
        return i_scriptText;
    return mFileButtonController ? mFileButtonController->desiredFirstResponder() : nullptr;
}

void ScriptSourceController::viewListItemWillBeRemovedFromViewList()
{
    Forget();
}

void ScriptSourceController::doTextChanged(ActionOnChangeTextView* view)
{
    if (mDelegate && view)
        mDelegate->scriptSourceControllerSetScriptText(this, view->actionStringValue());
}

std::optional<bool> ScriptSourceController::doEnterKey(ActionOnChangeTextView*)
{
    if (!canStyleText())
        return false;
    styleScriptText(true);
    return true;
}

std::optional<bool> ScriptSourceController::insertOptionReturnKey(ActionOnChangeTextView*)
{
    return mDelegate && mDelegate->scriptSourceControllerIsAppleScript(this);
}

void ScriptSourceController::fileReferenceButtonSetPath(FileReferenceButtonController*, const QString& path)
{
    if (mDelegate)
        mDelegate->scriptSourceControllerSetPath(this, path);
}

bool ScriptSourceController::fileReferenceButtonShouldShowFilename(FileReferenceButtonController*,
                                                                   const QString& path)
{
    return mDelegate && mDelegate->scriptSourceControllerShouldShowFilename(this, path);
}

void ScriptSourceController::menuNeedsUpdate(QVMenu* menu)
{
    if (!mDelegate)
        return;
    ScriptIncludedVariablesMenu::FillMenu(menu, this, mDelegate->scriptSourceControllerCanUseModernSyntax(this),
                                          mDelegate->scriptSourceControllerUseModernSyntax(this),
                                          mDelegate->scriptSourceControllerIncludedVariables(this));
}

void ScriptSourceController::doToggleModernSyntax(QObject*)
{
    if (mDelegate)
        mDelegate->scriptSourceControllerSetUseModernSyntax(
            this, mDelegate->scriptSourceControllerUseModernSyntax(this) == 0 ? 1 : 0);
}

void ScriptSourceController::doIncludeAllVariables(QObject*)
{
    if (mDelegate)
        mDelegate->scriptSourceControllerSetIncludedVariables(this, AsyncNSTask::IncludeAllVariables());
}

void ScriptSourceController::doIncludeNoVariables(QObject*)
{
    if (mDelegate)
        mDelegate->scriptSourceControllerSetIncludedVariables(this, QStringList());
}

void ScriptSourceController::doToggleIncludedVariable(QObject* sender)
{
    auto* item = qobject_cast<QVMenuItem*>(sender);
    const QString name = item ? item->representedObject().toString() : QString();
    if (name.isEmpty())
    {
        QVAssertFailed("v");
        return;
    }
    if (!mDelegate)
        return;
    QStringList included = mDelegate->scriptSourceControllerIncludedVariables(this);
    if (included == AsyncNSTask::IncludeAllVariables())
        included = QStringList{name};
    else if (included.contains(name))
        included.removeAll(name);
    else
        included.append(name);
    mDelegate->scriptSourceControllerSetIncludedVariables(this, included);
}
