// Transform Image: flips, quarter turns or a free rotation of the image on a clipboard.
#pragma once

#include <cstdint>

#include <QString>

#include "Actions/Framework/HActionOf.h"
#include "MFramework/ClipboardTarget.h"
#include "XCAF/XPlistFields.h"

enum TransformImageActionType : int32_t
{
    kTransformImageFlipHorizontal = 0,
    kTransformImageFlipVertical = 1,
    kTransformImageRotateCW = 2,
    kTransformImageRotate180 = 3,
    kTransformImageRotateCCW = 4,
    kTransformImageFreeRotate = 5,
};

inline constexpr const char* kTransformImageActionTypeNames[] = {
    "FlipHorizontal", "FlipVertical", "RotateCW", "Rotate180", "RotateCCW", "FreeRotate",
};
inline constexpr PlistEnum<TransformImageActionType> kTransformImageActionTypes{kTransformImageActionTypeNames,
                                                                                kTransformImageFlipHorizontal};

class ATransformImage : public HActionOf<ATransformImage, HActionType::TransformImage>
{
public:
    ATransformImage();
    // One of the catalogue's actions, one per transformation.
    explicit ATransformImage(TransformImageActionType transformation)
    {
        TakeFieldDefaults();
        mAction = transformation;
    }

    QString GetNewActionTitle() const override;
    QString InternalGetActionDescriptionString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;
    float DoAction() override;

    TransformImageActionType GetAction() const { return mAction; }
    void SetAction(TransformImageActionType action) { mAction = action; }
    void SetTarget(const ClipboardTarget& target) { mTarget = target; }
    void SetRotation(const QString& rotation) { mRotation = rotation; }

    // A new action writes to the clipboards and variables the user last chose.
    void UpdateToDefaultValues(bool forNewAction) override;
    const ClipboardTarget& GetTarget() const { return mTarget; }
    const QString& GetRotation() const { return mRotation; }
private:
    friend HActionOf;
    void CopyOtherMembers(const ATransformImage& from);
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);
    static const PlistFields<ATransformImage>& Fields();

    TransformImageActionType mAction{};
    ClipboardTarget mTarget;
    QString mRotation;
};
