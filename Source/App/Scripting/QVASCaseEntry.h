// The scripting object of one case of a switch action: its XML, its disclosure and its actions.
// It finds its case again by the case's scripting number, so a case object a script has just
// made (still holding a UUID) finds none until the switch's cases are read again. Like an
// action-list object it changes the model at once and lets the switch's object commit. Main
// thread only.
#pragma once

#include <memory>
#include <optional>

#include "App/Scripting/QVASActionElementHolder.h"

class HCaseEntry;
class QVASAction;

class QVASCaseEntry : public QVASActionElementHolder
{
public:
    // A detached case object.
    QVASCaseEntry() = default;
    explicit QVASCaseEntry(HCaseEntry& entry);

    QString classKey() const override { return QStringLiteral("caseEntry"); }
    QString description() const override;

    // Takes the case's XML, number and name, and drops the action objects.
    void updateToCaseEntry(HCaseEntry& entry);
    // A new case from the XML (a default case when it gives none). The caller owns it.
    std::unique_ptr<HCaseEntry> createCaseEntryFromMe() const;
    // The case of the container's switch action whose number is this object's unique ID.
    HCaseEntry* ourCaseEntry() const;

    std::optional<QVariant> valueForProperty(const QString& key) override;
    bool setValueForProperty(const QString& key, const QVariant& value) override;
    std::optional<QVASObjectList> elements(const QString& key) override;

    std::shared_ptr<HActionList> getActionList() override;
    Builder getBuilder() override;
    void actionChangedToXML(QVASAction& action) override;

    void insertInActions(const std::shared_ptr<QVASAction>& action, qint64 index) override;
    void removeFromActionsAtIndex(qint64 index) override;
    void setActionsDisclosed(bool disclosed);
    // Reveals the case's actions when they are not disclosed.
    void discloseActions();

private:
    std::shared_ptr<QVASAction> parent() const;
    void committed();

    std::optional<QString> mXML;
};
