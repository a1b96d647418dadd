// The stand-in trigger classes and managers, under their real names, of every type whose line in
// TTriggerTypes.def says StandIn. Growing a type means writing its own header and changing its
// line to Own.
#pragma once

#include "Triggers/TStandInTrigger.h"
#include "Triggers/TStandInTriggerManager.h"

#define QV_TRIGGER_IF_StandIn(...) __VA_ARGS__
#define QV_TRIGGER_IF_Own(...)

// clang-format off
#define TRIGGER_TYPE(number, stem, factory, name, subtype, legacy, title, icon, triggerClass, managerClass)  \
    QV_TRIGGER_IF_##triggerClass(                                                                            \
        class T##stem##Trigger final : public TStandInTrigger                                                \
        {                                                                                                    \
        public:                                                                                              \
            T##stem##Trigger() : TStandInTrigger(kTriggerType##stem) {}                                      \
            std::unique_ptr<TBaseTrigger> Clone() const override                                            \
            {                                                                                                \
                return std::unique_ptr<TBaseTrigger>(new T##stem##Trigger(*this));                           \
            }                                                                                                \
        };)                                                                                                  \
    QV_TRIGGER_IF_##managerClass(                                                                            \
        class T##stem##TriggerManager final : public TStandInTriggerManager                                  \
        {                                                                                                    \
        public:                                                                                              \
            T##stem##TriggerManager() : TStandInTriggerManager(kTriggerType##stem) {}                        \
            static T##stem##TriggerManager* GetManager();                                                    \
        };)
// clang-format on
#include "Triggers/TTriggerTypes.def"
#undef TRIGGER_TYPE
