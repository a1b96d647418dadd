// The scripting object of a macro group. Detached it keeps whether it is enabled and its XML
// settings until it is inserted; its "macros" are built once per object, sorted by name. Main
// thread only.
#pragma once

#include <optional>

#include "App/Scripting/QVASModelGroup.h"

class MMacroGroup;

class QVASMacroGroup : public QVASModelGroup<MMacroGroup>
{
public:
    // A new, detached group: a fresh UUID and "Untitled N".
    QVASMacroGroup();
    using QVASModelGroup::QVASModelGroup;

    QString description() const override;

    bool insertElement(const QString& key, const QVASObjectPtr& object) override;
    bool removeElementAtIndex(const QString& key, qint64 index) override;

private:
    std::optional<QVariant> ownValueForProperty(const QString& key, const MMacroGroup* group) override;
    bool setOwnValueForProperty(const QString& key, const QVariant& value) override;
    void applyDetachedSettings(MMacroGroup& group) const override;
    void collectMacros(const MMacroGroup& group, QVASObjectList& macros) override;

    bool mEnabled = true;
    bool mDisabledOnThisMac = false;
    std::optional<QString> mAvailableApplicationXml;
    std::optional<QString> mAvailableWindowXml;
    std::optional<QString> mActivationXml;
    std::optional<QString> mDisplayInMenuBarXml;
};
