// The text of a text action, held as plain or as styled text. Either it is styled (the styled
// text set, no plain text) or plain (the plain text set, possibly empty, no styled text).
//
// Property-list form, under two keys the caller names (every caller uses "Text" and
// "StyledText"): the text key always holds the characters; the styled key, only for styled
// text, the saved form (RTFD data). A styled key that is not data or does not read falls back
// to the plain characters, so a damaged file still gives the text.
#pragma once

#include <optional>

#include <QString>
#include <QVariantMap>

#include "Utility/Text/QVStyledText.h"

class StringSearchee;

class StyledTextSource
{
public:
    StyledTextSource() = default;
    virtual ~StyledTextSource();
    StyledTextSource(const StyledTextSource&) = default;
    StyledTextSource& operator=(const StyledTextSource&) = default;

    virtual void SaveToDictionary(QVariantMap& dictionary, const QString& textKey,
                                  const QString& styledKey) const;
    virtual void InitializeFromDictionary(const QVariantMap& dictionary, const QString& textKey,
                                          const QString& styledKey);

    // nullopt is a caller error: reported, and taken as the empty text.
    void SetPlainText(const std::optional<QString>& text);
    void SetStyledText(const QVStyledText& text);
    bool IsStyled() const { return mUseStyledText; }
    QString GetString() const;
    // A copy of the styled text, or the plain text without style marked as plain text.
    QVStyledText CopyMutableAttributedString() const;
    QVStyledText GetAttributedString() const { return CopyMutableAttributedString(); }
    void AddMatchStrings(StringSearchee& searchee) const;

private:
    void CheckInvariant() const;

    bool mUseStyledText = false;
    std::optional<QString> mPlainText = QString();
    std::optional<QVStyledText> mStyledText;
};
