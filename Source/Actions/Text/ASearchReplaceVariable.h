// The older Search and Replace on a variable, kept only to load old macro files: once loaded
// it becomes the Search and Replace action on that variable, replacing every occurrence.
#pragma once

#include <QString>

#include "Actions/Framework/HActionOf.h"
#include "Actions/Text/ASearchReplace.h"

class ASearchReplaceVariable : public HActionOf<ASearchReplaceVariable, HActionType::SearchReplaceVariable>
{
public:
    ASearchReplaceVariable() { TakeFieldDefaults(); }

    float DoAction() override { return 0; }
    HBaseAction* CleanActionAfterInitialization(const QVariantMap& dictionary) override;

private:
    friend HActionOf;
    static const PlistFields<ASearchReplaceVariable>& Fields();

    SearchReplaceActionType mSearchType{};
    QString mVariable;
    QString mSearch;
    QString mReplace;
};
