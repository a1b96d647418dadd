// Stand-in: quick-macro recorders arrive with macro recording; until then none can run, so
// there is nothing to stop.
#pragma once

class QMRecorderDomain
{
public:
    static void StopAllRecorders() {}
};
