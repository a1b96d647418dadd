// Stream Deck Set Title: sets the title a Stream Deck button shows.
#pragma once

#include <QString>

#include "Actions/Framework/HActionOf.h"
#include "Actions/Framework/VariableTransformationAction.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XPlistFields.h"

class AStreamDeckSetTitle : public HActionOf<AStreamDeckSetTitle, HActionType::StreamDeckSetTitle>,
                            public VariableTransformationAction
{
public:
    AStreamDeckSetTitle() { TakeFieldDefaults(); }

    QString InternalGetActionDescriptionString() const override;
    float DoAction() override;

    // The title as sent: expanded by the processing mode.
    QString GetTransformationResult(float* timeSaved) const;

    const QString& GetButtonID() const { return mButtonID; }
    // Kept trimmed.
    void SetButtonID(const QString& buttonID);
    const QString& GetTitle() const { return mTitle; }
    void SetTitle(const QString& title) { mTitle = title; }
    TokenTextProcessingModeType GetProcessingMode() const { return mProcessingMode; }
    void SetProcessingMode(TokenTextProcessingModeType mode) { mProcessingMode = mode; }

private:
    friend HActionOf;
    static const PlistFields<AStreamDeckSetTitle>& Fields();

    QString mButtonID;
    QString mTitle;
    TokenTextProcessingModeType mProcessingMode{};
};
