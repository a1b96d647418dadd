// The scripting object of one trigger of a macro: text only (its description and XML as when
// it was made), addressed by its index in the macro's trigger list. Main thread only.
#pragma once

#include <memory>

#include "App/Scripting/QVASCommands.h"
#include "App/Scripting/QVASScriptingObject.h"

class TBaseTrigger;

class QVASTrigger : public QVASScriptingObject, public QVASDuplicateProtocol
{
public:
    // A detached trigger object.
    QVASTrigger();
    explicit QVASTrigger(const TBaseTrigger& trigger);

    QString classKey() const override { return QStringLiteral("trigger"); }
    QString description() const override;

    std::optional<QVariant> valueForProperty(const QString& key) override;
    bool setValueForProperty(const QString& key, const QVariant& value) override;

    // A new trigger from the XML; a default hot-key trigger when the XML gives none. The caller
    // owns it.
    std::unique_ptr<TBaseTrigger> createTriggerFromMe() const;
    // Copies into the macro the destination names, at its place.
    QVariant handleDuplicate(const QVASObjectList& receivers,
                             const std::optional<QVASSpecifier::Location>& location) override;

private:
    std::optional<QString> mXML;
};
