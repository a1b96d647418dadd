// The scripting object of a macro group: detached it keeps what a script gives it until it is
// inserted; attached it reads and writes the group it finds by UID, writes going through
// madeChange. Its "macros" are built once per object, sorted by name. Main thread only.
#pragma once

#include <functional>
#include <optional>

#include "App/Scripting/QVASGroupObject.h"

class MMacroGroup;

class QVASMacroGroup : public QVASGroupObject
{
public:
    // A new, detached group: a fresh UUID and "Untitled N".
    QVASMacroGroup();
    // The handle of a model group: its name and UID.
    explicit QVASMacroGroup(const MMacroGroup& group);

    QString classKey() const override { return QStringLiteral("macroGroup"); }
    QString description() const override;
    MMacroGroup* macroGroup() const;

    std::optional<QVariant> valueForProperty(const QString& key) override;
    bool setValueForProperty(const QString& key, const QVariant& value) override;
    bool insertElement(const QString& key, const QVASObjectPtr& object) override;
    bool removeElementAtIndex(const QString& key, qint64 index) override;
    QVariant handleDuplicate(const QVASObjectList& receivers,
                             const std::optional<QVASSpecifier::Location>& location) override;

    void insertYourself() override;
    void removeYourself() override;
    // The one road of a change to the model group.
    void madeChange(const std::function<void(MMacroGroup&)>& block);

private:
    bool HasModelGroup() const override { return macroGroup() != nullptr; }
    void lazySetupMacros() override;

    bool mEnabled = true;
    bool mDisabledOnThisMac = false;
    std::optional<QString> mAvailableApplicationXml;
    std::optional<QString> mAvailableWindowXml;
    std::optional<QString> mActivationXml;
    std::optional<QString> mDisplayInMenuBarXml;
};
