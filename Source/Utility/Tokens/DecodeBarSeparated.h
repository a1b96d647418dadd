// A bar-separated list of choices (Red|Green|Blue) whose first entry is the default, with the
// tokens of its entries expanded. The results are computed on first request and kept, so
// changing a property afterwards changes nothing.
#pragma once

#include <QString>
#include <QStringList>

#include "Utility/Tokens/TokenText.h"

class DecodeBarSeparated
{
public:
    explicit DecodeBarSeparated(const QString& text) : input(text) {}
    static DecodeBarSeparated decodeBarSeparatedWithInput(const QString& input)
    {
        return DecodeBarSeparated(input);
    }

    QString input;
    TokenTextProcessingModeType processingMode = kNormal;
    // Keeps only the last occurrence of each entry other than "-".
    bool removeDuplicatesExceptDash = false;

    const QStringList& entries();
    const QString& defaultValue();

private:
    void Process();

    bool mProcessed = false;
    QStringList mEntries;
    QString mDefault;
};
