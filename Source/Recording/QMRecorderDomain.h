// Stand-in: quick-macro recorders arrive with macro recording; until then none can run, so
// there is nothing to stop, and asking for one only says so in the log.
#pragma once

#include <QString>

#include "XCAF/XErrorHandler.h"

class QMRecorderDomain
{
public:
    static void StopAllRecorders() {}
    // Stops the recorder of `uid` when it runs, else starts one.
    static void ToggleRecorder(const QString& uid)
    {
        QVLog("always", "Quick macro recording is not available on this system (quick macro %@)", uid);
    }
};
