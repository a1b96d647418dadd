// Whether something, a file or a folder exists at a path. A path that cannot be examined (no
// permission to search a folder on the way, an I/O error) makes every kind false and is
// logged: it is not evidence that nothing is there.
#pragma once

#include "Conditions/CBaseCondition.h"
#include "XCAF/XPlistFields.h"

class CPathCondition : public CBaseCondition
{
public:
    enum Kind : int32_t
    {
        kNothingExists = 0,
        kSomethingExists,
        kFileExists,
        kFileDoesNotExists,
        kFolderExists,
        kFolderDoesNotExists,
    };

    CPathCondition() = default;

    void SaveSubclassToDictionary(QVariantMap& dictionary) const override;
    void LoadSubclassFromDictionary(const QVariantMap& dictionary) override;
    int CompareWithSame(const CBaseCondition& other) const override;
    std::unique_ptr<CBaseCondition> Clone() const override { return std::make_unique<CPathCondition>(*this); }
    ConditionType GetConditionType() const override { return ConditionType::Path; }
    bool ConditionTrue() override;
    QString GetDescription() const override;

    Kind mKind = kSomethingExists;
    QString mPath;

private:
    static const PlistFields<CPathCondition>& Fields();
};
