// Stand-in: simulated keyboard and mouse input comes with the system interfaces; until then no
// group can leave a key pressed, so there is nothing to release.
#pragma once

#include <QUuid>

class UCGRemoteControl
{
public:
    // Posts the key-up of every key the group's actions left pressed.
    static void ExecutionGroupFinished(const QUuid& group);
    // Posts the key-up of every key still recorded as pressed.
    static void ExecutionGroupAllFinished();
};
