// Comment: does nothing; a title and styled text for whoever reads the macro.
#pragma once

#include <memory>
#include <optional>

#include <QString>

#include "Actions/Framework/HActionOf.h"
#include "Utility/Text/QVStyledText.h"
#include "XCAF/XPlistFields.h"

class AComment : public HActionOf<AComment, HActionType::Comment>
{
public:
    AComment();

    QString InternalGetActionDescriptionString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;

    float DoAction() override { return 0; }

    const QString& GetTitle() const { return mTitle; }
    void SetTitle(const QString& title) { mTitle = title; }
    QVStyledText GetStyledText() const;
    void SetStyledText(const QVStyledText& text)
    {
        mStyledText = text;
        mPlainText.clear();
    }

private:
    friend HActionOf;
    static const PlistFields<AComment>& Fields();
    // The styled text is a whole sub-object; files of old versions held plain text instead,
    // and a comment with neither drops (XException).
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);
    void CopyOtherMembers(const AComment& from)
    {
        mStyledText = from.mStyledText;
        mPlainText = from.mPlainText;
    }
    QString mTitle;
    // A comment read from plain text keeps the text alone and makes its styled form when asked:
    // a large file holds tens of thousands of comments, and the styled form's attribute runs
    // would cost each of them more than its text.
    std::optional<QVStyledText> mStyledText;
    QString mPlainText;
};
