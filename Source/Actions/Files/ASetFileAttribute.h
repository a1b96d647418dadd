// Set File Attribute: one attribute of one file set from a text, read as the attribute asks
// (a calculation, token text or literally), through FileAttributes.
#pragma once

#include <optional>

#include <QString>
#include <QStringList>

#include "Actions/Framework/HActionOf.h"
#include "Actions/Framework/VariableTransformationAction.h"
#include "MFramework/FileAttributes.h"
#include "XCAF/XPlistFields.h"

struct CalculateError;

class ASetFileAttribute : public HActionOf<ASetFileAttribute, HActionType::SetFileAttribute>,
                          public VariableTransformationAction
{
public:
    ASetFileAttribute() { TakeFieldDefaults(); }

    float DoAction() override;
    QString InternalGetActionDescriptionString() const override;
    QStringList GetAddActionByNameExtraSearchString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;
    // The file's current value of the attribute.
    QString GetVariableValue() const override;
    std::optional<QString> GetVariable() const { return std::nullopt; }
    void GetTransformationMethod(bool* tokenText, bool* calculation) const;
    // The value to set: the text evaluated as the attribute asks; none on failure, with the
    // failure in `message`.
    std::optional<QString> GetTransformationResult(CalculateError* error, float* credit, QString* message) const;

    void SetAttribute(FileAttributeType attribute) { mAttribute = attribute; }
    FileAttributeType GetAttribute() const { return mAttribute; }
    void SetPath(const QString& path) { mPath = path; }
    const QString& GetPath() const { return mPath; }
    void SetValue(const QString& value) { mValue = value; }
    const QString& GetValue() const { return mValue; }

private:
    friend HActionOf;
    static const PlistFields<ASetFileAttribute>& Fields();
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);
    void CopyOtherMembers(const ASetFileAttribute& from);

    FileAttributeType mAttribute = kFileAttributeModificationDate;
    QString mPath;
    QString mValue;
};
