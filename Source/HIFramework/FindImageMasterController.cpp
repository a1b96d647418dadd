#include "HIFramework/FindImageMasterController.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include "HIFramework/FindImageWindowController.h"
#include "XCAF/XErrorHandler.h"

namespace
{
// Created on first use and kept for the process's life.
FindImageMasterController* gMasteController = nullptr;

bool FramesDiffer(const QRectF& a, const QRectF& b)
{
    return std::abs(a.x() - b.x()) >= 0.25 || std::abs(a.y() - b.y()) >= 0.25 ||
           std::abs(a.width() - b.width()) >= 0.25 || std::abs(a.height() - b.height()) >= 0.25;
}
} // namespace

FindImageMasterController* FindImageMasterController::Master(bool create)
{
    if (!gMasteController && create)
        gMasteController = new FindImageMasterController();
    return gMasteController;
}

FindImageMasterController::FindImageMasterController()
{
    i_timer = Platform::Clock::Get().CreateMainTimer([this] { render(); });
}

FindImageMasterController::~FindImageMasterController() = default;

void FindImageMasterController::AddMatches(const std::vector<MatchImage::ResultEntry>& matches,
                                           bool matchWithoutDuplicates, bool requiresUniqueMatch)
{
    QVAssertMainThread();
    if (matches.empty())
        return;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
    {
        static bool logged = false;
        if (!logged)
        {
            logged = true;
            QVLog("always", "The found image window is not available on this system");
        }
        return;
    }
    Master(true)->addMatches(matches, matchWithoutDuplicates, requiresUniqueMatch);
}

std::vector<FindImageDisplayEntry> FindImageMasterController::displayEntries()
{
    if (FindImageMasterController* master = Master(false))
        return master->i_displayEntries;
    QVAssertText(gMasteController, "gMasteController");
    return {};
}

uint64_t FindImageMasterController::WindowID()
{
    FindImageMasterController* master = Master(false);
    if (!master)
        return 0;
    for (const auto& controller : master->i_windowControllers)
        if (controller->window())
            return uint64_t(controller->window()->winId());
    return 0;
}

uint8_t FindImageMasterController::ColorIndex(bool first, bool matchWithoutDuplicates, bool requiresUniqueMatch)
{
    if (!matchWithoutDuplicates)
        return requiresUniqueMatch ? 2 : 1;
    if (first)
        return 0;
    return requiresUniqueMatch ? 2 : 1;
}

QString FindImageMasterController::Label(float fuzz, const QSizeF& box)
{
    if (box.width() <= 18 || box.height() <= 9)
        return {};
    const int percent = int(std::min(99.0, std::ceil(double(fuzz))));
    return QString::number(std::max(percent, 0)) + QLatin1Char('%');
}

std::vector<FindImageWindowController*> FindImageMasterController::WindowControllers()
{
    std::vector<FindImageWindowController*> controllers;
    if (FindImageMasterController* master = Master(false))
        for (const auto& controller : master->i_windowControllers)
            controllers.push_back(controller.get());
    return controllers;
}

void FindImageMasterController::ResetForTesting()
{
    delete gMasteController;
    gMasteController = nullptr;
}

void FindImageMasterController::addMatches(const std::vector<MatchImage::ResultEntry>& matches,
                                           bool matchWithoutDuplicates, bool requiresUniqueMatch)
{
    if (matches.empty())
        return;
    const double expiry = Platform::Clock::Get().AbsoluteTime() + kShowSeconds;
    bool first = true;
    for (const MatchImage::ResultEntry& match : matches)
    {
        FindImageDisplayEntry entry;
        entry.rectangle = QRectF(match.x, match.y, match.width, match.height);
        entry.fuzz = match.fuzz;
        entry.colorIndex = ColorIndex(first, matchWithoutDuplicates, requiresUniqueMatch);
        entry.expiry = expiry;
        i_displayEntries.push_back(entry);
        first = false;
    }
    if (i_displayEntries.size() > kMaxEntries)
        i_displayEntries.erase(i_displayEntries.begin(),
                               i_displayEntries.begin() + std::ptrdiff_t(i_displayEntries.size() - kMaxEntries));
    render();
}

void FindImageMasterController::render()
{
    QVAssertMainThread();
    i_timer->Disarm();
    const double now = Platform::Clock::Get().AbsoluteTime();
    i_renderTime = now;
    for (FindImageDisplayEntry& entry : i_displayEntries)
        entry.alpha = float(std::min(entry.expiry - now, 1.0));
    std::erase_if(i_displayEntries, [](const FindImageDisplayEntry& entry) { return entry.alpha <= 0; });
    if (!i_displayEntries.empty())
        resetWindowControllers();
    std::erase_if(i_windowControllers, [this](const std::unique_ptr<FindImageWindowController>& controller) {
        return controller->lastUsed() < i_renderTime - kIdleSeconds;
    });
    for (const auto& controller : i_windowControllers)
        controller->Redisplay(i_displayEntries);
    if (!i_displayEntries.empty())
        i_timer->Arm(kRenderInterval, -1);
    else if (!i_windowControllers.empty())
        i_timer->Arm(kIdleCheckInterval, -1);
}

void FindImageMasterController::resetWindowControllers()
{
    QVAssertMainThread();
    const QList<QScreen*> screens = QGuiApplication::screens();
    std::erase_if(i_windowControllers, [&](const std::unique_ptr<FindImageWindowController>& controller) {
        return !controller->forScreen() || !screens.contains(controller->forScreen()) || !controller->window();
    });
    std::vector<QScreen*> needed;
    for (QScreen* screen : screens)
    {
        const QRectF frame(screen->geometry());
        if (std::any_of(i_displayEntries.begin(), i_displayEntries.end(),
                        [&](const FindImageDisplayEntry& entry) { return entry.rectangle.intersects(frame); }))
            needed.push_back(screen);
    }
    for (const auto& controller : i_windowControllers)
    {
        QScreen* screen = controller->forScreen();
        QVAssertText(screen, "i.forScreen");
        if (!screen)
            continue;
        const QRectF screenFrame(screen->geometry());
        if (FramesDiffer(QRectF(controller->window()->geometry()), screenFrame))
        {
            controller->setForScreenFrame(screenFrame);
            controller->setWindowFrame(screenFrame);
        }
        if (std::find(needed.begin(), needed.end(), screen) != needed.end())
            controller->setLastUsed(i_renderTime);
    }
    for (QScreen* screen : needed)
    {
        const bool has = std::any_of(i_windowControllers.begin(), i_windowControllers.end(),
                                     [&](const auto& controller) { return controller->forScreen() == screen; });
        if (has)
            continue;
        auto controller = std::make_unique<FindImageWindowController>();
        controller->SetupForScreen(screen);
        i_windowControllers.push_back(std::move(controller));
    }
}

void FindImageMasterController::removeFindImageWindowController(FindImageWindowController* controller)
{
    std::erase_if(i_windowControllers, [&](const auto& held) { return held.get() == controller; });
}
