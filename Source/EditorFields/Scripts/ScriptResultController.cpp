#include "EditorFields/Scripts/ScriptResultController.h"

#include <cmath>

#include "Actions/Executor/DisplayResults.h"
#include "Defines/QVVariables.h"
#include "HIFramework/QVControlExtensions.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVViewExtensions.h"
#include "HIFramework/RyViewAnimation.h"
#include "MFramework/CSClipboardDomain.h"
#include "Platform/QVFormat.h"
#include "Utility/Colors/NamedColors.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"

ScriptResultController::ScriptResultController() = default;

ScriptResultController::~ScriptResultController()
{
    if (mObserving)
        XNotificationCenter::RemoveApplicationInternalObserver(this);
    if (mNamedClipboard)
        mNamedClipboard->setController(nullptr);
}

bool ScriptResultController::initializeDetailView()
{
    if (!qvr::qvr_cachedNibNamed(QStringLiteral("ScriptResult"), this) || !i_variableControlsView ||
        !i_clipboardControlsView || !i_pathControlsView || !mView)
    {
        QVAssertFailed("false");
        return false;
    }
    const double h = i_variableControlsView->frame().height();
    if (std::abs(h - i_clipboardControlsView->frame().height()) > 0.0011920928955078125)
        QVAssertFailed("i_variableControlsView.frame.size.height == i_clipboardControlsView.frame.size.height");
    if (!mVariablePopupMenuController)
    {
        mVariablePopupMenuController = new VariablePopupMenuController(i_variablePopupButton, i_variable, this, this);
        mNamedClipboard = new NamedClipboardPopupMenuController(i_clipboardPopupButton, this);
        mNamedClipboard->setController(this);
        mFileButtonController =
            new FileReferenceSaveButtonController(this, i_filePathTextField, i_fileReferenceButton);
        mFileButtonController->setParent(this);
        if (i_variable)
        {
            i_variable->setTarget(this);
            i_variable->setAction("doVariableChanged:");
        }
    }
    for (QVView* row : {i_variableControlsView.data(), i_clipboardControlsView.data(), i_pathControlsView.data()})
    {
        row->setFrame(QRectF(mView->frame().x(), 0, mView->frame().width(), h));
        qvr::flipAutoresizingMask(row);
        row->setHidden(true);
        mView->addSubview(row);
    }
    if (mDelegate)
    {
        if (i_variable)
            i_variable->setStringValue(mDelegate->scriptResultControllerVariable(this));
        mNamedClipboard->setNamedClipboardUID(mDelegate->scriptResultControllerGenericClipboard(this));
        mFileButtonController->setPath(mDelegate->scriptResultControllerSaveToPath(this));
    }
    if (i_resultsKindPopupButton)
    {
        QVMenu* menu = i_resultsKindPopupButton->menu();
        menu->clear();
        for (int32_t kind = 0; kind < kDisplayResultsKindCount; ++kind)
        {
            QVMenuItem* item = menu->addItemWithTitle(
                qvr::localized(QVFormat("ScriptResultMenuItem%@", QString::fromLatin1(kDisplayResultsKindNames[kind]))),
                "doResultKindMenuSelection:");
            item->setTag(kind);
            item->setTarget(this);
            item->setVisible(mDelegate && mDelegate->scriptResultControllerAllowableResultsKind(this, kind));
        }
        if (mDelegate)
            i_resultsKindPopupButton->selectItemAtIndex(mDelegate->scriptResultControllerResultsKind(this));
    }
    updateVariableLabel();
    hideAndShowParts();
    return true;
}

void ScriptResultController::parentViewDidInit()
{
    if (mObserving)
        return;
    mObserving = true;
    XNotificationCenter::AddApplicationInternalObserver(
        this,
        [this](const XNotification&) {
            if (mDelegate)
                mDelegate->scriptResultControllerNamedClipboardsChanged(this);
            if (mNamedClipboard)
                mNamedClipboard->updateTitle();
        },
        kQVClipDataChangedNotification);
}

int32_t ScriptResultController::SelectedKind() const
{
    // The owner holds the kind: a choice is stored before the pop-up shows it.
    return mDelegate ? mDelegate->scriptResultControllerResultsKind(const_cast<ScriptResultController*>(this)) : 0;
}

void ScriptResultController::updateVariableLabel()
{
    if (!i_variableLabel)
        return;
    i_variableLabel->setStringValue(SelectedKind() == kDisplayResultsAppendVar ? qvr::localized(u"Append to variable:"_qs)
                                                                               : qvr::localized(u"Save to variable:"_qs));
    qvr::qvr_resizeHorizontallyToFit(i_variableLabel);
}

void ScriptResultController::hideAndShowParts()
{
    if (!mDelegate || !mView)
        return;
    const int32_t k = mDelegate->scriptResultControllerResultsKind(this);
    QVView* rows[3] = {i_variableControlsView, i_clipboardControlsView, i_pathControlsView};
    const bool wanted[3] = {!(k == kDisplayResultsVariable || k == kDisplayResultsAppendVar),
                            k != kDisplayResultsClipboard, k != kDisplayResultsFile};
    RyViewAnimation::Animations animations;
    bool changes = false;
    bool allHidden = true;
    for (int i = 0; i < 3; ++i)
    {
        changes = changes || rows[i]->isHidden() != wanted[i];
        allHidden = allHidden && rows[i]->isHidden();
    }
    if (!changes)
    {
        RyViewAnimation::processQVAnimations(animations, true);
        return;
    }
    const int h = int(std::trunc(i_variableControlsView->frame().height()));
    int d = allHidden ? 0 : -(h - 5);
    if (k >= kDisplayResultsVariable && k <= kDisplayResultsFile)
        d += h - 5;
    bool hideAfter = false;
    if (d == 0)
        for (int i = 0; i < 3; ++i)
            RyViewAnimation::addAnimationsForSettingHidden(wanted[i], rows[i], animations);
    else
    {
        RyViewAnimation::addAnimationsForSlidingToHeight(int(std::trunc(mView->frame().height())) + d, mView, animations);
        // Growing uncovers the new row; shrinking keeps the old one in sight until it is gone.
        if (d > 0)
            for (int i = 0; i < 3; ++i)
                rows[i]->setHidden(wanted[i]);
        else
            hideAfter = true;
    }
    const uint32_t mask = mView->autoresizingMask();
    mView->setAutoresizingMask(0);
    RyViewAnimation::processQVAnimations(animations, true);
    mView->setAutoresizingMask(mask);
    if (hideAfter)
        for (int i = 0; i < 3; ++i)
            rows[i]->setHidden(wanted[i]);
}

void ScriptResultController::doResultKindMenuSelection(QObject* sender)
{
    auto* item = qobject_cast<QVMenuItem*>(sender);
    if (!item || !mDelegate)
        return;
    mDelegate->scriptResultControllerSetResultsKind(this, int32_t(item->tag()));
    updateVariableLabel();
    hideAndShowParts();
}

void ScriptResultController::doVariableChanged(QObject*)
{
    variableChanged();
}

void ScriptResultController::variableChanged()
{
    if (!i_variable)
        return;
    if (const std::optional<QString> name = QVVariables::ValidVariable(i_variable->stringValue()))
    {
        QVVariables::SetLastSelected(*name);
        i_variable->setTextColor(NamedColors::textNormal().Resolve());
        if (mDelegate)
            mDelegate->scriptResultControllerSetVariable(this, i_variable->stringValue());
    }
    else
        i_variable->setTextColor(NamedColors::textError().Resolve());
}

bool ScriptResultController::namedClipboardPopupMenuDisplay(NamedClipboardPopupMenuController*, int32_t kind)
{
    return kind == 1 || kind == 2;
}

void ScriptResultController::namedClipboardPopupMenuSelectNamedClipboard(NamedClipboardPopupMenuController*,
                                                                         const QString& uid)
{
    if (mDelegate)
        mDelegate->scriptResultControllerSetGenericClipboard(this, uid);
}

void ScriptResultController::fileReferenceButtonSetPath(FileReferenceSaveButtonController* controller, const QString&)
{
    if (mDelegate && controller)
        mDelegate->scriptResultControllerSetSaveToPath(this, controller->path());
}

bool ScriptResultController::isHidden() const
{
    return !mView || mView->isHidden();
}

void ScriptResultController::setHidden(bool hidden)
{
    if (mView)
        mView->setHidden(hidden);
    if (i_resultsKindPopupButton)
        i_resultsKindPopupButton->setHidden(hidden);
}

QObject* ScriptResultController::desiredFirstResponder() const
{
    if (i_variableControlsView && !qvr::isHiddenOrHasHiddenAncestorOrIsNotInWindow(i_variableControlsView))
        return i_variable;
    if (i_pathControlsView && !qvr::isHiddenOrHasHiddenAncestorOrIsNotInWindow(i_pathControlsView))
        return i_filePathTextField;
    return nullptr;
}
