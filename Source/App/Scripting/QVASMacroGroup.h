// The scripting object of a macro group: detached it keeps what a script gives it until it is
// inserted; attached it reads and writes the group it finds by UID, writes going through
// madeChange. Its "macros" are built once per object, sorted by name. Main thread only.
#pragma once

#include <functional>
#include <optional>

#include "App/Scripting/QVASCommands.h"
#include "App/Scripting/QVASScriptingObject.h"

class MMacroGroup;

class QVASMacroGroup : public QVASScriptingObject, public QVASDuplicateProtocol
{
public:
    // A new, detached group: a fresh UUID and "Untitled N".
    QVASMacroGroup();
    // The handle of a model group: its name and UID.
    explicit QVASMacroGroup(const MMacroGroup& group);

    QString classKey() const override { return QStringLiteral("macroGroup"); }
    QString description() const override;
    MMacroGroup* macroGroup() const;

    std::optional<QVASObjectList> elements(const QString& key) override;
    std::optional<QVariant> valueForProperty(const QString& key) override;
    bool setValueForProperty(const QString& key, const QVariant& value) override;
    bool insertElement(const QString& key, const QVASObjectPtr& object) override;
    bool removeElementAtIndex(const QString& key, qint64 index) override;
    void handleSelectCommand(const QVariant& directParameter) override;
    void handleEditScriptCommand() override;
    QVariant handleDuplicate(const QVASObjectList& receivers,
                             const std::optional<QVASSpecifier::Location>& location) override;

    // A script made it in the application's macro groups.
    void insertYourself();
    // A script deleted it.
    void removeYourself();
    // The one road of a change to the model group.
    void madeChange(const std::function<void(MMacroGroup&)>& block);

private:
    void lazySetupMacros();

    std::optional<double> mCreationDate;
    std::optional<double> mModificationDate;
    bool mEnabled = true;
    bool mDisabledOnThisMac = false;
    std::optional<QString> mAvailableApplicationXml;
    std::optional<QString> mAvailableWindowXml;
    std::optional<QString> mActivationXml;
    std::optional<QString> mDisplayInMenuBarXml;
    std::optional<QVASObjectList> mMacros;
};
