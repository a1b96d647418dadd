// Where the running-applications list learns which processes run and which one is in front.
// The desktop's source reads the installed XDesktop (the X11 session reports active-window
// changes and windows coming and going; the simulated desktop every launch, quit and front
// change). Tests install sources of their own to produce states a desktop rarely shows, such
// as a front application that is not yet listed.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Platform/Desktop.h"

struct RunningApplicationsObservation
{
    // The front application as the desktop names it; nullopt when it names none.
    std::optional<Platform::DesktopApplication> front;
    // Every running application in the desktop's order.
    std::vector<Platform::DesktopApplication> running;
};

class RunningApplicationsSource
{
public:
    virtual ~RunningApplicationsSource() = default;

    // A failure when the source cannot tell.
    virtual QVResult<RunningApplicationsObservation> Observe() = 0;
    // `changed` runs whenever an observation may give something new (any thread); an empty
    // function stops the reports.
    virtual void SetChangedHandler(std::function<void()> changed) = 0;

    // The source of the installed desktop: its first application is the front one.
    static std::shared_ptr<RunningApplicationsSource> ForDesktop();
};
