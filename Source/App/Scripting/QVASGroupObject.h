// What the scripting objects of macro groups and smart groups share: their "macros", built once
// per object; select and edit; what a detached group keeps until it is inserted. Main thread only.
#pragma once

#include <optional>

#include "App/Scripting/QVASCommands.h"
#include "App/Scripting/QVASScriptingObject.h"

class QVASGroupObject : public QVASScriptingObject, public QVASDuplicateProtocol
{
public:
    using QVASScriptingObject::QVASScriptingObject;

    std::optional<QVASObjectList> elements(const QString& key) override;
    void handleSelectCommand(const QVariant& directParameter) override;
    void handleEditScriptCommand() override;

    // A script made it among the application's groups.
    virtual void insertYourself() = 0;
    // A script deleted it.
    virtual void removeYourself() = 0;

protected:
    // The key of its macros.
    static const QString kMacrosKey;

    // Whether the model group it stands for is there.
    virtual bool HasModelGroup() const = 0;
    // Fills mMacros once.
    virtual void lazySetupMacros() = 0;

    std::optional<double> mCreationDate;
    std::optional<double> mModificationDate;
    std::optional<QVASObjectList> mMacros;
};
