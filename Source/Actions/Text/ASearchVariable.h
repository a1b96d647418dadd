// The older regular-expression search of a variable, kept only to load old macro files: once
// loaded it becomes the Search using Regular Expression action on that variable.
#pragma once

#include <QString>
#include <QStringList>

#include "Actions/Framework/HActionOf.h"
#include "Actions/Text/ASearchRegEx.h"

class ASearchVariable : public HActionOf<ASearchVariable, HActionType::SearchVariable>
{
public:
    ASearchVariable() { TakeFieldDefaults(); }

    float DoAction() override { return 0; }
    HBaseAction* CleanActionAfterInitialization(const QVariantMap& dictionary) override;

private:
    friend HActionOf;
    static const PlistFields<ASearchVariable>& Fields();
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);
    void CopyOtherMembers(const ASearchVariable& from) { mCaptures = from.mCaptures; }

    SearchVariableActionType mSearchType{};
    QString mVariable;
    QString mSearch;
    QStringList mCaptures{QString("")};
};
