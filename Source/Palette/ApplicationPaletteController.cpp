#include "Palette/ApplicationPaletteController.h"

#include <algorithm>
#include <memory>

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include "Defines/QVPreferences.h"
#include "HIFramework/QVWindowExtensions.h"
#include "MFramework/QVExcludedApplications.h"
#include "MFramework/ScreenInfo.h"
#include "MFramework/ThemedPaletteInfo.h"
#include "MFramework/XIcon.h"
#include "Platform/Clock.h"
#include "Actions/Executor/MacroPaletteItemActions.h"
#include "Themed/HUDPanel.h"
#include "XCAF/HandleAppChangedProtocol.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"
#include "XCAF/XRunningApplicatioNotification.h"
#include "XCAF/XRunningApplicationsList.h"

namespace
{
const QString kShowApplicationsPaletteChanged = QStringLiteral("QV_ShowApplicationsPaletteChanged");
const QString kShowKey = QStringLiteral("Show");
const QString kFromKey = QStringLiteral("From");
const QString kClosedByUser = QStringLiteral("ClosedByUser");

ApplicationPaletteController* gApplicationPaletteController = nullptr;
bool gQuitting = false;
std::shared_ptr<BlockNotificationObserver> gObserver;

// A GUI application that is asked to quit closes its windows before the engine's termination
// runs: that close is the quit's, not the user's.
class QuitWatcher : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit)
            gQuitting = true;
        return false;
    }
};
QPointer<QuitWatcher> gQuitWatcher;

// Forwards launches, quits and front changes to the palette while it lives.
class Watcher : public HandleAppChangedProtocol
{
public:
    explicit Watcher(ApplicationPaletteController* palette) : mPalette(palette) {}
    void handleFrontAppChangedTo(const QVRRunningApplication&, const QVRRunningApplication&) override
    {
        if (mPalette)
            mPalette->handleFrontAppChanged();
    }
    void handleAppLaunched(const QVRRunningApplication&) override { ResyncSoon(); }
    void handleAppQuit(const QVRRunningApplication&) override { ResyncSoon(); }

private:
    // A burst of launches or quits (a session coming up, a switcher quitting several) redraws
    // the palette once, on the next turn of the loop, not once for each.
    void ResyncSoon()
    {
        if (!mPalette || *mResyncPending)
            return;
        *mResyncPending = true;
        Platform::Clock::Get().After(0, [palette = mPalette, pending = mResyncPending] {
            *pending = false;
            if (palette)
                palette->resync();
        });
    }

    QPointer<ApplicationPaletteController> mPalette;
    std::shared_ptr<bool> mResyncPending = std::make_shared<bool>(false);
};
} // namespace

ApplicationPaletteController* ApplicationPaletteController::open()
{
    return gApplicationPaletteController;
}

void ApplicationPaletteController::Start()
{
    gQuitting = false;
    if (!gQuitWatcher && QCoreApplication::instance())
    {
        gQuitWatcher = new QuitWatcher;
        gQuitWatcher->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(gQuitWatcher);
    }
    if (QVPreferences::Get(QVPreferences::kShowApplicationsPaletteID))
    {
        QVLog("ApplicationsPalette", "Applications Palette start showing on launch");
        showPalette();
    }
    QVAssertMessage(!gObserver, "!gObserver");
    gObserver = BlockNotificationObserver::blockNotificationObserver(kShowApplicationsPaletteChanged,
                                                                     &showApplicationsPaletteChanged);
}

void ApplicationPaletteController::Stop()
{
    gQuitting = true;
    hidePalette();
    gObserver.reset();
}

void ApplicationPaletteController::showApplicationsPaletteChanged(const std::optional<QVariantMap>& userInfo)
{
    if (!userInfo)
    {
        QVAssertFailed("userInfo");
        return;
    }
    const std::optional<QString> from = PlistString(userInfo->value(kFromKey));
    if (!from)
    {
        QVAssertFailed("userInfo[QVNotifications::kShowApplicationsFromKey]");
        return;
    }
    const std::optional<bool> show = PlistBool(userInfo->value(kShowKey));
    if (!show)
    {
        QVAssertFailed("userInfo[QVNotifications::kShowApplicationsKey]");
        return;
    }
    QVLog("ApplicationsPalette", "Applications Palette noted change to %d by %@", *show ? 1 : 0, *from);
    // The palette's own close message serves the other listeners.
    if (*from == kClosedByUser)
        return;
    if (*show)
        showPalette();
    else
        hidePalette();
}

void ApplicationPaletteController::showPalette()
{
    QVLog("ApplicationsPalette", "Applications Palette show");
    if (gApplicationPaletteController)
        return;
    auto* palette = new ApplicationPaletteController;
    if (!palette->SetupApplications())
    {
        delete palette;
        return;
    }
    gApplicationPaletteController = palette;
    palette->ShowHide();
}

void ApplicationPaletteController::hidePalette()
{
    QVLog("ApplicationsPalette", "Applications Palette hide");
    if (!gApplicationPaletteController)
        return;
    if (HUDPanel* shown = gApplicationPaletteController->panel())
        shown->CloseWindowNow();
}

bool ApplicationPaletteController::SetupApplications()
{
    if (!Setup())
        return false;
    setTitle(QStringLiteral("Applications"));
    setTheme(ThemedPaletteInfo(ThemedPaletteInfoKinds::kApplications));
    // A first frame at the top right of the main screen's visible area, for when no place is
    // saved: growing to the list keeps it against those edges.
    const QRectF visible = ScreenInfo::ScreenFrameVisible(0);
    const QRectF first(visible.width() - 100, visible.y(), 100, 100);
    if (HUDPanel* shown = panel())
        shown->setFrame(ScreenInfo::SaneWindowFrameToCocoaWindowFrame(first));
    SetWindowPositionFromPref();
    ResyncMatrix(false);
    SetWindowPositionFromPref();
    const auto observe = [this](const char* name) {
        XNotificationCenter::AddCocoaObserver(
            this, [later = QPointer<ApplicationPaletteController>(this), name = QString::fromLatin1(name)](const XNotification&) {
                if (!later)
                    return;
                if (name == QLatin1String("QV_ThemeEditorChangedApplicationsTheme"))
                    later->setTheme(ThemedPaletteInfo(ThemedPaletteInfoKinds::kApplications));
                else
                    later->resync();
            },
            QString::fromLatin1(name));
    };
    observe("QV_ThemeEditorChangedApplicationsTheme");
    observe("QV_ExcludedApplicationsPaletteChanged");
    observe("QV_ApplicationsPaletteSortByLaunchDate");
    mWatcher = std::make_shared<Watcher>(this);
    XRunningApplicatioNotification::AddFrontAppChangedWatcher(mWatcher);
    return true;
}

void ApplicationPaletteController::resync()
{
    QVAssertMessage(gApplicationPaletteController != nullptr, "gApplicationPaletteController");
    ResyncMatrix(true);
}

void ApplicationPaletteController::handleFrontAppChanged()
{
    resync();
    UpdateMarkedIcons();
}

void ApplicationPaletteController::UpdateMacroItemList(std::vector<MacroPaletteItem>& items)
{
    const bool byLaunch = QVPreferences::Get(QVPreferences::kApplicationsPaletteSortByLaunchDateID);
    std::vector<QVRRunningApplication> applications = XRunningApplicationsList::GetForegroundApplicationsSortedAlphabetically();
    if (byLaunch)
        std::stable_sort(applications.begin(), applications.end(),
                         [](const QVRRunningApplication& a, const QVRRunningApplication& b) {
                             return a.compareLaunchDate(b) < 0;
                         });
    const XApplicationList excluded = QVExcludedApplications::GetApplicationsPalette();
    items.clear();
    for (const QVRRunningApplication& application : applications)
        if (!excluded.ContainsRunningApplication(application))
            items.push_back(MacroPaletteItem::ForApplication(application));
    if (!byLaunch)
        std::stable_sort(items.begin(), items.end(), MacroPaletteItemActions::Less);
}

void ApplicationPaletteController::SetWindowPositionFromPref()
{
    ThemedPaletteWindowController::SetWindowPositionFromPref(QVPreferences::kApplicationPalette_LocationID);
}

void ApplicationPaletteController::SaveWindowPositionToPref()
{
    if (HUDPanel* shown = panel())
        qvr::SaveWindowPositionAndSizeToPref(shown, QVPreferences::kApplicationPalette_LocationID);
}

std::optional<QImage> ApplicationPaletteController::GetIconImage()
{
    static const std::optional<QImage> generic = []() -> std::optional<QImage> {
        const auto image = XIcon(QVIconRegistry::kGenericApplication).GetImageForDisplay();
        if (!image || image->Representations().empty())
            return std::nullopt;
        return image->Representations().front().pixels;
    }();
    return generic;
}

void ApplicationPaletteController::StopObserving()
{
    XNotificationCenter::RemoveEveryCocoaObserver(this);
    if (mWatcher)
    {
        XRunningApplicatioNotification::RemoveFrontAppChangedWatcher(mWatcher.get());
        mWatcher.reset();
    }
}

ApplicationPaletteController::~ApplicationPaletteController()
{
    StopObserving();
    if (gApplicationPaletteController == this)
        gApplicationPaletteController = nullptr;
}

void ApplicationPaletteController::windowWillClose()
{
    StopObserving();
    if (gApplicationPaletteController == this)
    {
        gApplicationPaletteController = nullptr;
        if (!gQuitting)
        {
            QVPreferences::SetBoolean(QVPreferences::kShowApplicationsPaletteID, false);
            QVLog("ApplicationsPalette", "Applications Palette closed");
            XNotificationCenter::PostNotification(kShowApplicationsPaletteChanged,
                                                  QVariantMap{{kShowKey, false}, {kFromKey, kClosedByUser}}, true);
        }
    }
    ThemedPaletteWindowController::windowWillClose();
}
