// The scripting object of a smart group (a saved search over macros). Its "macros" are the
// macro groups' own macro objects that the search matches, built once per object. Main thread
// only.
#pragma once

#include <functional>
#include <optional>

#include <QStringList>

#include "App/Scripting/QVASGroupObject.h"

class MMacroSmartGroup;

class QVASSmartGroup : public QVASGroupObject
{
public:
    QVASSmartGroup();
    explicit QVASSmartGroup(const MMacroSmartGroup& smartGroup);

    QString classKey() const override { return QStringLiteral("smartGroup"); }
    QString description() const override;
    MMacroSmartGroup* smartGroup() const;

    std::optional<QVariant> valueForProperty(const QString& key) override;
    bool setValueForProperty(const QString& key, const QVariant& value) override;
    bool insertElement(const QString& key, const QVASObjectPtr& object) override;
    bool removeElementAtIndex(const QString& key, qint64 index) override;
    QVariant handleDuplicate(const QVASObjectList& receivers,
                             const std::optional<QVASSpecifier::Location>& location) override;

    void insertYourself() override;
    void removeYourself() override;
    void madeChange(const std::function<void(MMacroSmartGroup&)>& block);

private:
    bool HasModelGroup() const override { return smartGroup() != nullptr; }
    void lazySetupMacros() override;

    QStringList mSearchStrings;
};
