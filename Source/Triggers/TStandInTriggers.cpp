#include "Triggers/TStandInTriggers.h"

#include "Triggers/TTriggerManagerDomain.h"

#define TRIGGER_TYPE(number, stem, factory, name, subtype, legacy, title, icon, triggerClass, managerClass)  \
    QV_TRIGGER_IF_##managerClass(T##stem##TriggerManager* T##stem##TriggerManager::GetManager() {            \
        return dynamic_cast<T##stem##TriggerManager*>(                                                       \
            TTriggerManagerDomain::GetTriggerManagerOfType(kTriggerType##stem));                             \
    })
#include "Triggers/TTriggerTypes.def"
#undef TRIGGER_TYPE
