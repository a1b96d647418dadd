#include "MacrosWindow/FavoriteAddSheet.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>

#include "Actions/Framework/HActionList.h"
#include "Actions/Framework/HBaseAction.h"
#include "HIFramework/QVKeyBindings.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowExtensions.h"
#include "MacrosWindow/FavoriteActions.h"
#include "MacrosWindow/MacrosWindowInterface.h"
#include "XCAF/XErrorHandler.h"

FavoriteAddSheet::FavoriteAddSheet() = default;

FavoriteAddSheet::~FavoriteAddSheet()
{
    if (mSheet)
        mSheet->deleteLater();
}

void FavoriteAddSheet::InstallClasses()
{
    static bool installed = false;
    if (std::exchange(installed, true))
        return;
    QVLayoutLoader::RegisterOwnerClass(FavoriteAddSheet::staticMetaObject, [] { return new FavoriteAddSheet; });
}

FavoriteAddSheet* FavoriteAddSheet::addFavoriteSwallowActions(const std::shared_ptr<HActionList>& actions,
                                                              QVWindow* window)
{
    if (!actions || actions->IsEmpty())
        return nullptr;
    auto* controller = new FavoriteAddSheet;
    if (!controller->SetupWithActions(actions))
    {
        delete controller;
        return nullptr;
    }
    controller->mParent = window;
    qvr::qvr_safeBeginSheet(window, controller->mSheet, [sheet = QPointer<FavoriteAddSheet>(controller)](int) {
        // Escape rejects the dialog itself: the sheet is done with all the same.
        if (sheet && !sheet->mEnded)
        {
            sheet->mEnded = true;
            qvr::removeWindowController(sheet);
        }
    });
    if (controller->i_name)
        controller->i_name->lineEdit()->setFocus();
    return controller;
}

bool FavoriteAddSheet::SetupWithActions(const std::shared_ptr<HActionList>& actions)
{
    if (!actions || actions->Count() <= 0)
    {
        QVAssertFailed("templateActions->GetCount() > 0");
        return false;
    }
    InstallClasses();
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()) ||
        !qvr::qvr_cachedNibNamed(QStringLiteral("FavoriteAddSheet"), this) || !window() || !i_mainView || !i_name ||
        !i_addButton || !i_replaceButton)
    {
        QVLog("always", "The favourite actions sheet could not be built");
        return false;
    }
    mSheet = new QDialog;
    mSheet->setWindowTitle(window()->windowTitle());
    mSheet->setAccessibleName(window()->windowTitle());
    i_mainView->setParent(mSheet);
    i_mainView->setFrameOrigin(QPointF(0, 0));
    i_mainView->show();
    mSheet->setFixedSize(i_mainView->frame().size().toSize());
    i_actions = actions;
    i_defaultName = actions->GetAction(0)->GetActionDescriptionString();
    i_name->setStringValue(i_defaultName);
    i_name->setTarget(this);
    connect(i_name, &QVTextField::textEdited, this, [this] { doTextChanged(i_name); });
    i_name->lineEdit()->installEventFilter(this);
    i_name->lineEdit()->selectAll();
    updateButtons();
    qvr::addWindowController(this);
    return true;
}

QString FavoriteAddSheet::name() const
{
    static const QRegularExpression blank(QStringLiteral("^\\s*$"));
    const QString typed = i_name ? i_name->stringValue() : QString();
    return typed.isEmpty() || blank.match(typed).hasMatch() ? i_defaultName : typed;
}

void FavoriteAddSheet::updateButtons()
{
    if (i_replaceButton)
        i_replaceButton->setEnabled(FavoriteActions::CanReplaceExisting(name()));
}

void FavoriteAddSheet::doTextChanged(QObject*)
{
    updateButtons();
}

void FavoriteAddSheet::doAdd(QObject*)
{
    addFavoriteReplacing(false);
}

void FavoriteAddSheet::doReplace(QObject*)
{
    // The button is disabled without a single match; a key press may still arrive.
    if (i_replaceButton && i_replaceButton->isEnabled())
        addFavoriteReplacing(true);
}

void FavoriteAddSheet::doCancel(QObject*)
{
    doClose(qvr::kModalResponseAbort);
}

void FavoriteAddSheet::addFavoriteReplacing(bool replace)
{
    if (mEnded)
        return;
    FavoriteActions::Add(name(), i_actions, replace);
    MacrosWindowInterface::NoteChange(replace ? QStringLiteral("Replace Favorite Action")
                                              : QStringLiteral("Add Favorite Action"),
                                      MacrosWindowChange(kMacrosWindowChangeFavoriteActionsChanged));
    doClose(qvr::kModalResponseContinue);
}

void FavoriteAddSheet::doClose(int returnCode)
{
    if (mEnded)
        return;
    mEnded = true;
    qvr::qvr_safeEndSheet(mParent, mSheet, returnCode);
    qvr::removeWindowController(this);
}

bool FavoriteAddSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (!mEnded && i_name && watched == i_name->lineEdit() && event->type() == QEvent::KeyPress)
    {
        auto* key = static_cast<QKeyEvent*>(event);
        if (qvr::TextCommandForKey(key->key(), key->modifiers()) == "insertNewline:")
        {
            doAdd(i_addButton);
            return true;
        }
    }
    return QVWindowController::eventFilter(watched, event);
}
