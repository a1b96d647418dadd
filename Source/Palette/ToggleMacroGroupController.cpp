#include "Palette/ToggleMacroGroupController.h"

#include <algorithm>

#include <QApplication>
#include <QEvent>
#include <QLabel>

#include "Actions/Executor/HEngineWindows.h"
#include "Defines/QVPreferences.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVWindowExtensions.h"
#include "MFramework/XIcon.h"
#include "Macros/MMacroGroup.h"
#include "Platform/Clock.h"
#include "HIFramework/EngineWindowKind.h"
#include "Themed/HUDDrawing.h"
#include "Utility/Colors/NamedColors.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"

namespace
{
// The panel shown last; a second toggle closes it at once.
QPointer<ToggleMacroGroupController> gController;
} // namespace

ToggleMacroGroupController* ToggleMacroGroupController::Current()
{
    return gController.data();
}

QVColor ToggleMacroGroupController::BackgroundColour(bool enabled)
{
    const std::optional<QVPreferences::RGBAColor> stored =
        QVPreferences::Get(enabled ? QVPreferences::kMacroToggleEnabledColorID : QVPreferences::kMacroToggleDisabledColorID);
    if (!stored)
        return NamedColors::huddToggleMacroGroupBackground();
    return PreferenceColour(*stored);
}

QVResult<ToggleMacroGroupController*> ToggleMacroGroupController::Show(const MMacroGroup& group, bool enabled)
{
    QVAssertMainThread();
    if (gController)
    {
        if (QVWindow* shown = gController->window())
            shown->close();
        gController.clear();
    }
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return QVFailure(EngineWindowNotAvailable(QStringLiteral("macro group toggle window")));
    auto* controller = new ToggleMacroGroupController;
    if (!qvr::qvr_cachedNibNamed(QStringLiteral("ToggleMacroGroup"), controller) || !controller->hudPanel() ||
        !controller->i_background || !controller->i_group || !controller->i_image)
    {
        QVLog("always", "The macro group toggle window could not be built");
        delete controller;
        return QVFailure(EngineWindowNotAvailable(QStringLiteral("macro group toggle window")));
    }
    controller->Show(group.GetName(), group.GetXIcon(), enabled);
    gController = controller;
    return controller;
}

void ToggleMacroGroupController::Show(const QString& name, const XIcon& icon, bool enabled)
{
    HUDPanel* shown = hudPanel();
    AttachPanel(BackgroundColour(enabled));

    if (i_enabled && i_disabled)
        (enabled ? i_disabled : i_enabled)->setHidden(true);
    i_group->setStringValue(qvr::stringWithoutSortingCharacters(name));
    // Light, centred texts on the dark panel.
    for (QVWrappingTextField* field : i_background->findChildren<QVWrappingTextField*>())
    {
        QLabel* label = field->label();
        label->setAlignment(Qt::AlignCenter);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Qt::white);
        label->setPalette(palette);
    }
    const XIcon shownIcon = enabled ? icon.UndimmedIcon() : icon.DimmedIcon();
    std::optional<QVImage> image = shownIcon.GetImageForDisplay();
    if (image)
        image = image->WithPointSize(i_image->frame().size());
    i_image->setImage(image);

    const QString title = shown->windowTitle();
    shown->setWindowTitle(title.contains(QLatin1String("%@")) ? QString(title).replace(QLatin1String("%@"), QStringLiteral("Quavrel"))
                                                               : title);
    shown->setWindowFlag(Qt::NoDropShadowWindowHint);
    qvr::CenterWindowOnScreen(shown);
    ShowFor(kDisplayPeriod, kFadeOutPeriod);
}
