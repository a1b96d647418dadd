// Where a token argument ends when the argument itself may hold the terminating character
// inside brackets: a calculation "(5%)*2" inside %Calculate%…% or a JSON path inside
// %JSONValue%…%.
#pragma once

#include <QString>

#include "Utility/Text/QVRange.h"

class BracketedStrings
{
public:
    // A set of opening brackets with their closing partners at the same index.
    struct BracketSet
    {
        QString opening;
        QString closing;
    };

    // "(" and "[": calculations.
    static const BracketSet& CalculationBrackets();
    // "(", "[" and "{": JSON paths.
    static const BracketSet& JSONBrackets();

    // The closing partner of "(", "<", "[", "{" or "«"; any other character gives itself, after
    // a debug assertion.
    static QChar OpenToClosingBracket(QChar opening);

    // The range from `start` through the terminator that ends the argument, or kQVNoRange when
    // no terminator follows on the same line. Unbalanced or mismatched brackets fall back to the
    // first terminator.
    static QVRange GetBracketedRange(const QString& text, qsizetype start, QChar terminator,
                                     const BracketSet& brackets);
};
