// Lays out the four number fields of a rectangle, two pairs side by side on one row: for a
// calculation in any of them all four widen and stack one per row, and the views below make
// room. Shows and hides the whole group or either pair; a second pair shown alone takes the
// first pair's place.
#pragma once

#include <cstdint>

#include <QPointer>

#include "HIFramework/RyViewAnimation.h"

#include "EditorFields/Numbers/NumberExpressionStepperController.h"

class NumberExpressionStepperExpansionController4 : public NumberExpressionStepperExpansionProtocol
{
public:
    NumberExpressionStepperExpansionController4(NumberExpressionStepperController* number1,
                                                NumberExpressionStepperController* number2,
                                                NumberExpressionStepperController* number3,
                                                NumberExpressionStepperController* number4);

    // Measures how far the second pair stands from the first, as laid out now.
    void finishSetup();
    int64_t offset34() const { return m34Offset; }

    bool keepLine() const { return mKeepLine; }
    void setKeepLine(bool keep) { mKeepLine = keep; }

    bool displayCalculation() const override { return false; }
    bool expanded() const override { return mExpanded; }
    void setExpanded(bool expand, bool animate) override;
    void setHidden(bool hide) override;
    bool isHidden() const override;
    void set12Hidden(bool hide);
    void set34Hidden(bool hide);
    void setPrefixArrowStyles(const ArrowString::StyleTable& styles);

    // The group's height as its fields stand now.
    int GroupHeight() const;

private:
    QVTextField* Field(int index) const;
    QVTextField* Prefix(int index) const;
    bool Hidden(int index) const;
    // Field and prefix label of every number; with `parts` also steppers and trailing views.
    void AddFades(RyViewAnimation::Animations& batch, bool hide, std::initializer_list<int> numbers, bool parts) const;
    void AddSecondPairAcross(RyViewAnimation::Animations& batch, int distance) const;
    QList<QVView*> AddMovingViewsBelow(RyViewAnimation::Animations& batch, int delta) const;

    QPointer<NumberExpressionStepperController> mNumber[4];
    bool mExpanded = false;
    int64_t m34Offset = 0;
    bool mKeepLine = false;
    // A group hidden down to no height leaves the views below on its own row, where no edge
    // tells them from the row's own views: the ones it moved up are the ones to move back.
    QList<QPointer<QVView>> mCollapsedBelow;
};
