// New Folder: creates a folder at a typed path, optionally with its missing parents. An existing
// folder there is no failure.
#pragma once

#include <QString>
#include <QStringList>

#include "Actions/Framework/HActionOf.h"
#include "XCAF/XPlistFields.h"

class ANewFolder : public HActionOf<ANewFolder, HActionType::NewFolder>
{
public:
    ANewFolder() { TakeFieldDefaults(); }

    float DoAction() override;
    QString InternalGetActionDescriptionString() const override;
    QStringList GetAddActionByNameExtraSearchString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;

    void SetDestination(const QString& destination) { mDestination = destination; }
    void SetCreateIntermediate(bool create) { mCreateIntermediate = create; }
    bool GetCreateIntermediate() const { return mCreateIntermediate; }

private:
    friend HActionOf;
    static const PlistFields<ANewFolder>& Fields();

    QString mDestination;
    bool mCreateIntermediate{};
};
