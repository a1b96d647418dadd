// The scripting object of one named list of an if action (then, else) or of a try action (try,
// catch). Scripts never make one: the action object hands it out as a property and keeps it.
// Unlike an action object, it changes the model list at once and then lets its parent action
// object commit. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "App/Scripting/QVASActionElementHolder.h"

class QVASAction;

class QVASActionList : public QVASActionElementHolder
{
public:
    enum class Variant
    {
        Then,
        Else,
        Try,
        Catch,
    };
    // Made by its parent action object, and attached as its property of the variant's key.
    static std::shared_ptr<QVASActionList> Make(Variant variant, const std::shared_ptr<QVASAction>& parent);
    QVASActionList(Variant variant, int64_t actionUID, bool disclosed);

    // The property key of each variant ("thenactions" …).
    static QString PropertyKey(Variant variant);
    Variant variant() const { return mVariant; }

    QString classKey() const override { return QStringLiteral("actionList"); }
    QString description() const override;

    std::optional<QVariant> valueForProperty(const QString& key) override;
    bool setValueForProperty(const QString& key, const QVariant& value) override;
    std::optional<QVASObjectList> elements(const QString& key) override;

    std::shared_ptr<HActionList> getActionList() override;
    Builder getBuilder() override;
    void actionChangedToXML(QVASAction& action) override;

    void insertInActions(const std::shared_ptr<QVASAction>& action, qint64 index) override;
    void removeFromActionsAtIndex(qint64 index) override;
    // The list's disclosure in the model; false when the parent's action is gone.
    bool actionsDisclosed() const;
    void setActionsDisclosed(bool disclosed);
    // Reveals the list when it is not disclosed.
    void discloseActions();

private:
    std::shared_ptr<QVASAction> parent() const;
    // The list, or null (with a failed assertion) when the parent's action is gone or of
    // another kind.
    std::shared_ptr<HActionList> modelList() const;
    // Null after -2700 "action does not contain sub-actions".
    std::shared_ptr<HActionList> listOrRefuse() const;
    void committed();

    Variant mVariant;
    int64_t mActionUID = 0;
    bool mActionsDisclosed = false;
};
