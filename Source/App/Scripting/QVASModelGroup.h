// The scripting object of one kind of model group (MMacroGroup, MMacroSmartGroup): detached it
// keeps what a script gives it until it is inserted; attached it reads and writes the group it
// finds by UID, writes going through madeChange. The keys and steps every group has are here;
// a kind adds its own keys, its detached settings and its "macros". Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "App/Scripting/QVASGroupObject.h"

template <typename Group> class QVASModelGroup : public QVASGroupObject
{
public:
    // The handle of a model group: its name and UID.
    explicit QVASModelGroup(const Group& group);

    // The model group it stands for; null while detached or once the group is gone.
    Group* modelGroup() const;

    QString classKey() const override;
    std::optional<QVariant> valueForProperty(const QString& key) override;
    bool setValueForProperty(const QString& key, const QVariant& value) override;
    // A script may not add or remove macros here: a kind whose macros it may change overrides
    // these.
    bool insertElement(const QString& key, const QVASObjectPtr& object) override;
    bool removeElementAtIndex(const QString& key, qint64 index) override;
    QVariant handleDuplicate(const QVASObjectList& receivers,
                             const std::optional<QVASSpecifier::Location>& location) override;

    void insertYourself() override;
    void removeYourself() override;
    // The one road of a change to the model group.
    void madeChange(const std::function<void(Group&)>& block);

protected:
    // A new, detached group: a fresh UUID and "Untitled N".
    QVASModelGroup();

    // The kind's own keys; `group` is null while detached.
    virtual std::optional<QVariant> ownValueForProperty(const QString& key, const Group* group) = 0;
    virtual bool setOwnValueForProperty(const QString& key, const QVariant& value) = 0;
    // What a detached group was given, applied to the model group made for it on insertion.
    virtual void applyDetachedSettings(Group& group) const = 0;
    // The macro objects of the model group, for mMacros.
    virtual void collectMacros(const Group& group, QVASObjectList& macros) = 0;
    // Fills mMacros once, from the model group if there is one.
    void lazySetupMacros() override;

private:
    bool HasModelGroup() const override { return modelGroup() != nullptr; }

    // What differs between the kinds besides their own keys: texts, change types, the domain's
    // and the application's calls.
    struct Kind;
    static const Kind kKind;
};

class MMacroGroup;
class MMacroSmartGroup;
extern template class QVASModelGroup<MMacroGroup>;
extern template class QVASModelGroup<MMacroSmartGroup>;
