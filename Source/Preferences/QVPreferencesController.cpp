#include "Preferences/QVPreferencesController.h"

#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVView.h"
#include "HIFramework/QVWindow.h"
#include "Preferences/PreferencesGeneralController.h"
#include "Utility/Text/QVBasicStringExtension.h"

void QVPreferencesController::InstallClasses()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QVLayoutLoader::RegisterOwnerClass(QVPreferencesController::staticMetaObject, [] { return new QVPreferencesController; });
    QVLayoutLoader::RegisterClass<PreferencesGeneralController>();
    QVLayoutLoader::RegisterOwnerClass(PreferencesGeneralController::staticMetaObject,
                                       [] { return new PreferencesGeneralController; });
}

QObject* QVPreferencesController::showPreferencesWindowPane(const QMetaObject* paneClass)
{
    InstallClasses();
    return showToolbar<QVPreferencesController>(QStringLiteral("Preferences"), paneClass);
}

QVWindow* QVPreferencesController::preferencesWindow()
{
    return toolbarWindow(staticMetaObject);
}

bool QVPreferencesController::isPreferencesWindowFront()
{
    return isToolbarWindowFront(staticMetaObject);
}

QString QVPreferencesController::toolbarFrameName() const
{
    return QStringLiteral("QVPreferencesWindow");
}

QString QVPreferencesController::toolbarSelectionIdentifier() const
{
    return QStringLiteral("WnPreferencesSelection");
}

QString QVPreferencesController::toolbarTitleFormat() const
{
    return qvr::localized(QStringLiteral("PreferencesWindowTitle"));
}

void QVPreferencesController::awakeFromNib()
{
    QVWindow* shown = window();
    if (!shown)
        return;
    for (QObject* pane : {controller0(), controller1(), controller2(), controller3(), controller4(), controller5(),
                          controller6()})
        if (auto* controller = dynamic_cast<QVToolbarViewController*>(pane))
            if (QVView* view = controller->toolbarPaneView(); view && !view->superview())
                shown->contentView()->addSubview(view);
}

void QVPreferencesController::cancel(QObject*)
{
    if (QVWindow* shown = window())
        shown->performClose(nullptr);
}
