#include "Utility/Text/StyledTextSource.h"

#include "Utility/Text/StringSearchee.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

StyledTextSource::~StyledTextSource() = default;

void StyledTextSource::CheckInvariant() const
{
    QVAssertText((mUseStyledText && mStyledText && !mPlainText) || (!mUseStyledText && !mStyledText && mPlainText),
                 "(mUseStyledText && mStyledText && !mPlainText) || (!mUseStyledText && !mStyledText && mPlainText)");
}

void StyledTextSource::SetPlainText(const std::optional<QString>& text)
{
    if (!text)
        QVAssertFailed("inText");
    mUseStyledText = false;
    mStyledText.reset();
    mPlainText = text.value_or(QString());
}

void StyledTextSource::SetStyledText(const QVStyledText& text)
{
    mUseStyledText = true;
    mStyledText = text.Copy();
    mPlainText.reset();
}

QString StyledTextSource::GetString() const
{
    if (mUseStyledText && mStyledText)
        return mStyledText->String();
    return mPlainText.value_or(QString());
}

QVStyledText StyledTextSource::CopyMutableAttributedString() const
{
    if (mUseStyledText && mStyledText)
        return mStyledText->Copy();
    return QVStyledText::FromPlain(mPlainText.value_or(QString()));
}

void StyledTextSource::AddMatchStrings(StringSearchee& searchee) const
{
    searchee.Add(GetString());
}

void StyledTextSource::SaveToDictionary(QVariantMap& dictionary, const QString& textKey,
                                        const QString& styledKey) const
{
    dictionary.insert(textKey, GetString());
    if (mUseStyledText && mStyledText)
        dictionary.insert(styledKey, mStyledText->qvr_savedData());
}

void StyledTextSource::InitializeFromDictionary(const QVariantMap& dictionary, const QString& textKey,
                                                const QString& styledKey)
{
    const QString plain = PlistString(dictionary.value(textKey)).value_or(QString());
    std::optional<QVStyledText> styled;
    if (const std::optional<QByteArray> data = PlistData(dictionary.value(styledKey)); data && !data->isEmpty())
        styled = QVStyledText::qvr_attributedStringForSavedData(*data);
    if (styled)
    {
        mUseStyledText = true;
        mStyledText = std::move(styled);
        mPlainText.reset();
    }
    else
    {
        mUseStyledText = false;
        mStyledText.reset();
        mPlainText = plain;
    }
    CheckInvariant();
}
