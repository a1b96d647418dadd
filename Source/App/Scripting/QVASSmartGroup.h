// The scripting object of a smart group (a saved search over macros). Detached it keeps its
// search strings until it is inserted; its "macros" are the macro groups' own macro objects that
// the search matches, built once per object. Main thread only.
#pragma once

#include <optional>

#include <QStringList>

#include "App/Scripting/QVASModelGroup.h"

class MMacroSmartGroup;

class QVASSmartGroup : public QVASModelGroup<MMacroSmartGroup>
{
public:
    QVASSmartGroup();
    using QVASModelGroup::QVASModelGroup;

    QString description() const override;

private:
    std::optional<QVariant> ownValueForProperty(const QString& key, const MMacroSmartGroup* group) override;
    bool setOwnValueForProperty(const QString& key, const QVariant& value) override;
    void applyDetachedSettings(MMacroSmartGroup& group) const override;
    void collectMacros(const MMacroSmartGroup& group, QVASObjectList& macros) override;

    QStringList mSearchStrings;
};
