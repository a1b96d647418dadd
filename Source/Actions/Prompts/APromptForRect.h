// Prompt for Screen Rectangle: the user picks a point or drags out a rectangle anywhere on any
// screen, and the result goes into a variable as text made from numbers only ("x,y" or
// "x,y,width,height"). Escape cancels the macro. A variable name that is not valid fails the
// action before anything is shown or grabbed.
#pragma once

#include <QRectF>
#include <QString>

#include "Actions/Framework/ActionObjectContainer.h"
#include "Actions/Framework/HActionOf.h"
#include "Actions/Sources/VariableContainer.h"
#include "XCAF/XPlistFields.h"

class HPromptForRectController;

enum class PromptForRectType : int32_t
{
    Rect = 0,
    Point,
};
inline constexpr const char* kPromptForRectTypeNames[] = {"Rect", "Point"};
inline constexpr PlistEnum<PromptForRectType> kPromptForRectTypes{kPromptForRectTypeNames, PromptForRectType::Rect};

class APromptForRect : public HActionOf<APromptForRect, HActionType::PromptForRect>
{
public:
    APromptForRect() { TakeFieldDefaults(); }

    QString InternalGetActionDescriptionString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;
    void UpdateToDefaultValues(bool forNewAction) override;
    QStringList GetAddActionByNameExtraSearchString() const override;

    float DoAction() override;
    bool IsActionCompleted() override;
    void ActionAborted() override;

    PromptForRectType GetInputType() const { return mInputType; }
    void SetInputType(PromptForRectType type) { mInputType = type; }
    bool GetPreserveNegativeRectangles() const { return mPreserveNegative; }
    void SetPreserveNegativeRectangles(bool preserve) { mPreserveNegative = preserve; }
    // The name with its tokens expanded.
    QString GetVariable() const;
    QString GetVariableText() const { return mVariable.GetName(); }
    void SetVariableText(const QString& text);

    // The stored text of a picked outcome: "x,y" for a point; "x,y,width,height" for a
    // rectangle, normalised unless negative sizes are kept. Halves round away from zero.
    static QString ResultText(PromptForRectType type, bool preserveNegative, const QRectF& rect);

protected:
    // Only a name that is not a valid variable name as written (tokens may make it one or not)
    // can fail.
    bool CanFailWithSettings() const override;

private:
    friend HActionOf;
    static const PlistFields<APromptForRect>& Fields();
    void LoadOtherKeys(const QVariantMap& dictionary);
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void CopyOtherMembers(const APromptForRect& from)
    {
        mVariable = from.mVariable;
        mPreserveNegative = from.mPreserveNegative;
    }
    void DropPicker();

    PromptForRectType mInputType{};
    VariableContainer mVariable{QStringLiteral("VarName")};
    bool mPreserveNegative = false;
    QString mResolvedVariable;
    ActionObjectContainer mPicker;
    HPromptForRectController* mPickerWindow = nullptr;
};
