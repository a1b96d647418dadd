// Get Image Size: a size or the resolution of the image on a clipboard, stored in a variable
// (empty text when the clipboard holds no image).
#pragma once

#include <cstdint>

#include <QString>

#include "Actions/Framework/HActionOf.h"
#include "Actions/Sources/VariableContainer.h"
#include "MFramework/ClipboardTarget.h"
#include "XCAF/XPlistFields.h"

enum SizeAttributeType : int32_t
{
    kSizeAttributePixelSize = 0,
    kSizeAttributePixelWidth = 1,
    kSizeAttributePixelHeight = 2,
    kSizeAttributePointSize = 3,
    kSizeAttributePointWidth = 4,
    kSizeAttributePointHeight = 5,
    kSizeAttributeDPI = 6,
};

// The third name is stored misspelt, as macro files have it.
inline constexpr const char* kSizeAttributeTypeNames[] = {
    "PixelSize", "PixelWidth", "PixekHeight", "PointSize", "PointWidth", "PointHeight", "DPI",
};
inline constexpr PlistEnum<SizeAttributeType> kSizeAttributeTypes{kSizeAttributeTypeNames,
                                                                  kSizeAttributePixelSize};

class AGetImageSize : public HActionOf<AGetImageSize, HActionType::GetImageSize>
{
public:
    AGetImageSize();

    QString InternalGetActionDescriptionString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;
    float DoAction() override;

    SizeAttributeType GetAttribute() const { return mAttribute; }
    void SetAttribute(SizeAttributeType attribute) { mAttribute = attribute; }
    void SetTarget(const ClipboardTarget& target) { mTarget = target; }
    QString GetVariable() const { return mVariable.GetName(); }
    void SetVariable(const QString& name);

    // The stored text for an image: its rounded numbers by the attribute.
    static QString SizeText(const QVImage& image, SizeAttributeType attribute);

    // A new action writes to the clipboards and variables the user last chose.
    void UpdateToDefaultValues(bool forNewAction) override;
private:
    friend HActionOf;
    void CopyOtherMembers(const AGetImageSize& from);
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);
    static const PlistFields<AGetImageSize>& Fields();

    SizeAttributeType mAttribute{};
    ClipboardTarget mTarget;
    VariableContainer mVariable{QStringLiteral("VarName")};
};
