#include "HIFramework/FindImageMasterController.h"

#include <memory>

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QPointer>
#include <QWidget>

#include "Platform/Clock.h"
#include "Platform/Platform.h"
#include "XCAF/XErrorHandler.h"

namespace
{
std::vector<QPointer<QWidget>>& Shown()
{
    static std::vector<QPointer<QWidget>> shown;
    return shown;
}

void Prune()
{
    auto& shown = Shown();
    std::erase_if(shown, [](const QPointer<QWidget>& window) { return window.isNull(); });
}

QWidget* MakeWindow(const QRectF& frame, const QColor& colour)
{
    // Left to the window manager (not override-redirect), so that it stands in the desktop's
    // stacking order, where a capture finds it to leave it out.
    auto* window = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                            Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setFocusPolicy(Qt::NoFocus);
    window->setAutoFillBackground(true);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, colour);
    window->setPalette(palette);
    window->setWindowOpacity(0.45);
    window->setGeometry(frame.toAlignedRect());
    window->show();
    return window;
}
} // namespace

void FindImageMasterController::AddMatches(const std::vector<QRectF>& matches, bool matchWithoutDuplicates,
                                           bool requiresUniqueMatch)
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
    const QColor chosen(40, 200, 60), further(240, 190, 40), rejected(220, 50, 40);
    std::vector<QPointer<QWidget>> made;
    for (size_t i = 0; i < matches.size(); ++i)
    {
        QColor colour = further;
        if (requiresUniqueMatch && !matchWithoutDuplicates)
            colour = rejected;
        else if (i == 0 && matchWithoutDuplicates)
            colour = chosen;
        made.emplace_back(MakeWindow(matches[i], colour));
    }
    Prune();
    Shown().insert(Shown().end(), made.begin(), made.end());
    Platform::Clock::Get().After(kShowSeconds, [made] {
        for (const QPointer<QWidget>& window : made)
            delete window.data();
        Prune();
    });
}

uint64_t FindImageMasterController::WindowID()
{
    Prune();
    return Shown().empty() ? 0 : uint64_t(Shown().front()->winId());
}

size_t FindImageMasterController::ShownCount()
{
    Prune();
    return Shown().size();
}
