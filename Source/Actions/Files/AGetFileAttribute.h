// Get File Attribute: one attribute of one file read into a variable, through FileAttributes
// (which knows where each attribute lives here).
#pragma once

#include <optional>

#include <QString>
#include <QStringList>

#include "Actions/Framework/HActionOf.h"
#include "Actions/Framework/VariableTransformationAction.h"
#include "Actions/Sources/VariableContainer.h"
#include "MFramework/FileAttributes.h"
#include "XCAF/XPlistFields.h"

struct CalculateError;

class AGetFileAttribute : public HActionOf<AGetFileAttribute, HActionType::GetFileAttribute>,
                          public VariableTransformationAction
{
public:
    AGetFileAttribute() { TakeFieldDefaults(); }

    float DoAction() override;
    QString InternalGetActionDescriptionString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;
    // The attribute's value now (none on failure, with the failure in `message`); credit 5.
    std::optional<QString> GetTransformationResult(CalculateError* error, float* credit, QString* message) const;

    void SetVariable(const QString& name) { mVariable = name; }
    std::optional<QString> GetVariable() const { return mVariable.GetName(); }
    void SetAttribute(FileAttributeType attribute) { mAttribute = attribute; }
    FileAttributeType GetAttribute() const { return mAttribute; }
    void SetPath(const QString& path) { mPath = path; }
    const QString& GetPath() const { return mPath; }
    void UpdateToDefaultValues(bool forNewAction) override;

private:
    friend HActionOf;
    static const PlistFields<AGetFileAttribute>& Fields();
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);
    void CopyOtherMembers(const AGetFileAttribute& from);

    FileAttributeType mAttribute = kFileAttributeModificationDate;
    QString mPath;
    VariableContainer mVariable{QStringLiteral("VarName")};
};
