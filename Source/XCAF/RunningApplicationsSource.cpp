#include "XCAF/RunningApplicationsSource.h"

namespace
{

class DesktopSource final : public RunningApplicationsSource
{
public:
    QVResult<RunningApplicationsObservation> Observe() override
    {
        auto applications = Platform::XDesktop::Current().RunningApplications();
        if (!applications)
            return QVFailure(applications.error());
        RunningApplicationsObservation observation;
        if (!applications->empty())
            observation.front = applications->front();
        observation.running = std::move(*applications);
        return observation;
    }

    void SetChangedHandler(std::function<void()> changed) override
    {
        Platform::XDesktop::Current().SetApplicationsChangedHandler(std::move(changed));
    }
};

} // namespace

std::shared_ptr<RunningApplicationsSource> RunningApplicationsSource::ForDesktop()
{
    return std::make_shared<DesktopSource>();
}
