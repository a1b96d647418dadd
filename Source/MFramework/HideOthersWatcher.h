// Waits for the application at one path to come to the front, then hides the others (see
// XHideOthersWhenAppActivates). Main thread.
#pragma once

#include <QString>

#include "XCAF/HandleAppChangedProtocol.h"

class HideOthersWatcher final : public HandleAppChangedProtocol,
                                public std::enable_shared_from_this<HideOthersWatcher>
{
public:
    explicit HideOthersWatcher(QString path) : mPath(std::move(path)) {}

    void StartWatching();
    void StopWatching();
    void handleFrontAppChangedTo(const QVRRunningApplication& now,
                                 const QVRRunningApplication& before) override;

private:
    QString mPath;
};
