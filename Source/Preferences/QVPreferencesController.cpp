#include "Preferences/QVPreferencesController.h"

#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVView.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowExtensions.h"
#include "Preferences/PreferencesGeneralController.h"
#include "Preferences/PreferencesPaneStandIn.h"
#include "Utility/Text/QVBasicStringExtension.h"

namespace
{
struct Registration
{
    const QMetaObject* paneClass = nullptr;
    std::function<QObject*()> make;
};

std::array<Registration, QVPreferencesController::kPaneCount>& Registered()
{
    static std::array<Registration, QVPreferencesController::kPaneCount> panes;
    return panes;
}
} // namespace

QString QVPreferencesController::PaneLabel(Pane pane)
{
    static const char* const kLabels[kPaneCount] = {"General",  "Clipboards", "Variables", "Excluded",
                                                    "Palettes", "Web Server", "Security"};
    return pane >= 0 && pane < kPaneCount ? QString::fromLatin1(kLabels[pane]) : QString();
}

void QVPreferencesController::RegisterPane(Pane pane, const QMetaObject& paneClass, std::function<QObject*()> make)
{
    if (pane < 0 || pane >= kPaneCount)
        return;
    Registered()[size_t(pane)] = {&paneClass, std::move(make)};
}

void QVPreferencesController::InstallClasses()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QVLayoutLoader::RegisterOwnerClass(QVPreferencesController::staticMetaObject, [] { return new QVPreferencesController; });
    QVLayoutLoader::RegisterOwnerClass(PreferencesGeneralController::staticMetaObject,
                                       [] { return new PreferencesGeneralController; });
    RegisterPane(kGeneralPane, PreferencesGeneralController::staticMetaObject,
                 [] { return new PreferencesGeneralController; });
}

QObject* QVPreferencesController::showPreferencesWindowPane(const QMetaObject* paneClass)
{
    InstallClasses();
    return showToolbar<QVPreferencesController>(QStringLiteral("Preferences"), paneClass);
}

QObject* QVPreferencesController::showPreferencesWindowPaneByName(const QString& name)
{
    for (const Pane pane : {kGeneralPane, kPalettesPane, kWebServerPane, kClipboardsPane, kVariablesPane, kExcludedPane})
    {
        if (!qvr::qvr_caseInsensitiveIsEqualToString(name, PaneLabel(pane)))
            continue;
        InstallClasses();
        if (const QMetaObject* paneClass = Registered()[size_t(pane)].paneClass)
            return showPreferencesWindowPane(paneClass);
        // A stand-in: found by its label once the window is open.
        showPreferencesWindow();
        auto* controller = qobject_cast<QVPreferencesController*>(qvr::windowControllerWithClass(staticMetaObject));
        if (!controller)
            return nullptr;
        for (const QPointer<QObject>& shown : controller->controllers())
            if (auto* standIn = qobject_cast<PreferencesPaneStandIn*>(shown.data()); standIn && standIn->label() == PaneLabel(pane))
                controller->changeToController(standIn);
        return controller->currentPane();
    }
    return showPreferencesWindow();
}

void QVPreferencesController::enableLaunchEngineAtLogin()
{
    if (auto* general = qobject_cast<PreferencesGeneralController*>(
            showPreferencesWindowPane(&PreferencesGeneralController::staticMetaObject)))
        general->setLaunchEngineAtLogin(true);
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
    using Setter = void (QVToolbarWindowController::*)(QObject*);
    static const Setter kOutlets[kPaneCount] = {
        &QVToolbarWindowController::setController0, &QVToolbarWindowController::setController1,
        &QVToolbarWindowController::setController2, &QVToolbarWindowController::setController3,
        &QVToolbarWindowController::setController4, &QVToolbarWindowController::setController5,
        &QVToolbarWindowController::setController6};
    for (int place = 0; place < kPaneCount; ++place)
    {
        const Registration& registration = Registered()[size_t(place)];
        QObject* pane = registration.make ? registration.make() : new PreferencesPaneStandIn(PaneLabel(Pane(place)));
        pane->setParent(this);
        (this->*kOutlets[place])(pane);
        if (auto* controller = dynamic_cast<QVToolbarViewController*>(pane))
            if (QVView* view = controller->toolbarPaneView(); view && !view->superview())
                shown->contentView()->addSubview(view);
    }
}

void QVPreferencesController::cancel(QObject*)
{
    if (QVWindow* shown = window())
        shown->performClose(nullptr);
}
