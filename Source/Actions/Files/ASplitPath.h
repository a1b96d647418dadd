// Split Path: splits a typed path into parent folder, file name, base name and extension and
// stores each in its variable. A relative path is taken below "/Nowhere".
#pragma once

#include <optional>

#include <QString>

#include "Actions/Framework/HActionOf.h"
#include "Actions/Sources/VariableContainer.h"
#include "XCAF/XPlistFields.h"

class ASplitPathResult
{
public:
    QString GetParent() const { return mParent; }
    void SetParent(const QString& parent) { mParent = parent; }
    QString GetFileName() const { return mFileName; }
    void SetFileName(const QString& fileName) { mFileName = fileName; }
    QString GetBaseName() const { return mBaseName; }
    void SetBaseName(const QString& baseName) { mBaseName = baseName; }
    QString GetExtension() const { return mExtension; }
    void SetExtension(const QString& extension) { mExtension = extension; }

private:
    QString mParent;
    QString mFileName;
    QString mBaseName;
    QString mExtension;
};

class ASplitPath : public HActionOf<ASplitPath, HActionType::SplitPath>
{
public:
    ASplitPath() { TakeFieldDefaults(); }

    float DoAction() override;
    QString InternalGetActionDescriptionString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;
    // The split of the path as it resolves now; none when it resolves to nothing.
    virtual std::optional<ASplitPathResult> GetCurrentResult() const;

    void SetPath(const QString& path) { mPath = path; }
    void SetAbbreviateWithTilde(bool abbreviate) { mAbbreviateWithTilde = abbreviate; }
    bool GetAbbreviateWithTilde() const { return mAbbreviateWithTilde; }
    QString GetParentVariable() const { return mParent.GetName(); }
    QString GetFileNameVariable() const { return mFileName.GetName(); }
    QString GetBaseNameVariable() const { return mBaseName.GetName(); }
    QString GetExtensionVariable() const { return mExtension.GetName(); }
    void SetVariables(const QString& parent, const QString& fileName, const QString& baseName,
                      const QString& extension);

private:
    friend HActionOf;
    static const PlistFields<ASplitPath>& Fields();
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);
    void CopyOtherMembers(const ASplitPath& from);

    QString mPath;
    VariableContainer mParent;
    VariableContainer mFileName;
    VariableContainer mBaseName;
    VariableContainer mExtension;
    bool mAbbreviateWithTilde{};
};
