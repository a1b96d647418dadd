// The scripting object of the group list's row that gathers disabled macro groups: one per
// process, the application's "disabledGroupHolder".
#pragma once

#include "App/Scripting/QVASScriptingObject.h"

class QVASDisabledGroupHolder : public QVASScriptingObject
{
public:
    QVASDisabledGroupHolder();

    QString classKey() const override { return QStringLiteral("disabledGroupHolder"); }
    QString description() const override;
    std::optional<QVariant> valueForProperty(const QString& key) override;
    void handleSelectCommand(const QVariant& directParameter) override;
};
