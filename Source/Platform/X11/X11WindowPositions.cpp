#include "Platform/X11/X11WindowPositions.h"

#include <algorithm>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>

namespace Platform
{
namespace
{
class ReportedPositionFilter final : public QAbstractNativeEventFilter
{
public:
    explicit ReportedPositionFilter(std::vector<uint32_t> roots) : mPositions(std::move(roots)) {}

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType == "xcb_generic_event_t")
            mPositions.Note(message);
        // Qt still handles the event.
        return false;
    }

private:
    ReportedWindowPositions mPositions;
};
} // namespace

bool ReportedWindowPositions::IsRoot(uint32_t window) const
{
    return std::find(mRoots.begin(), mRoots.end(), window) != mRoots.end();
}

bool ReportedWindowPositions::Note(void* message)
{
    auto* event = static_cast<xcb_generic_event_t*>(message);
    switch (event->response_type & 0x7F)
    {
    case XCB_REPARENT_NOTIFY:
    {
        const auto* reparent = reinterpret_cast<const xcb_reparent_notify_event_t*>(event);
        if (reparent->event == reparent->window)
            mParents[reparent->window] = reparent->parent;
        return false;
    }
    case XCB_DESTROY_NOTIFY:
        mParents.erase(reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window);
        return false;
    case XCB_CONFIGURE_NOTIFY:
    {
        // Already the window manager's own report (sent, so marked): Qt takes it as it stands.
        if (event->response_type & 0x80)
            return false;
        const auto* configure = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
        if (configure->event != configure->window || IsRoot(configure->window) || configure->border_width != 0)
            return false;
        const auto parent = mParents.find(configure->window);
        if (parent != mParents.end() && !IsRoot(parent->second))
            return false;
        event->response_type |= 0x80;
        return true;
    }
    default:
        return false;
    }
}

void KeepPositionsReportedBeforeReparenting(xcb_connection_t* connection)
{
    static bool installed = false;
    QCoreApplication* application = QCoreApplication::instance();
    if (installed || !application || !connection)
        return;
    std::vector<uint32_t> roots;
    for (auto screen = xcb_setup_roots_iterator(xcb_get_setup(connection)); screen.rem; xcb_screen_next(&screen))
        roots.push_back(screen.data->root);
    installed = true;
    application->installNativeEventFilter(new ReportedPositionFilter(std::move(roots)));
}
} // namespace Platform
