// The Preferences window on its General pane, with nothing stored (every setting at its
// default, the default icon set installed), light and dark.
#include <QCoreApplication>
#include <QDir>
#include <QLabel>

#include "Defines/QVAppearance.h"
#include "HIFramework/QVAppearancePalette.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVWindow.h"
#include "Preferences/QVPreferencesController.h"
#include "ScreenRegistry.h"
#include "StatusItem/StatusMenuIcon.h"

namespace
{
std::unique_ptr<QWidget> PreferencesGeneralPicture(bool dark)
{
    QVLayoutLoader::InstallToolkitClasses();
    QVAppearance::DesktopAppearanceChanged(dark);
    StatusMenuIcon::SetupIncludedIconOption(StatusMenuIcon::DefaultSetName());
    QPixmap pixmap;
    QVPreferencesController::showPreferencesWindowPaneByName(QStringLiteral("General"));
    if (QVWindow* window = QVPreferencesController::preferencesWindow())
    {
        window->setPalette(QVAppearancePalette::PaletteFor(dark));
        pixmap = window->grab();
        window->performClose(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QVAppearance::DesktopAppearanceChanged(false);
    auto label = std::make_unique<QLabel>();
    label->setPixmap(pixmap);
    // Its own size: adjusting would hold a top-level label to two thirds of the screen's width.
    label->resize(pixmap.size());
    return label;
}
} // namespace

QV_REGISTER_SCREEN(PreferencesGeneral, "PreferencesGeneral")
{
    return PreferencesGeneralPicture(false);
}

QV_REGISTER_SCREEN(PreferencesGeneralDark, "PreferencesGeneralDark")
{
    return PreferencesGeneralPicture(true);
}
