// Stand-in: watching system sleep comes with the system interfaces; until then no sleep is
// ever held back, so there is nothing to allow.
#pragma once

class SystemPowerWatcher
{
public:
    // Lets a sleep held back while macros ran proceed.
    static void ExecutionAllFinished();
};
