#include "Actions/ControlFlow/AComment.h"

#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kTitleKey = QStringLiteral("Title");
const QString kStyledTextKey = QStringLiteral("StyledText");
const QString kLegacyTextKey = QStringLiteral("Text");

// Made once: every new or text-less comment shares them.
const QString& DefaultTitle()
{
    static const QString title = qvr::localized(QStringLiteral("kCommentDefaultTitle"));
    return title;
}

const QVStyledText& DefaultText()
{
    static const QVStyledText text(qvr::localized(QStringLiteral("kCommentDefaultText")));
    return text;
}
} // namespace

QV_DEFINE_ACTION_MAKER(AComment)
{
    Q_UNUSED(kind);
    return std::make_unique<AComment>();
}

AComment::AComment() : mStyledText(DefaultText())
{
    TakeFieldDefaults();
}

const PlistFields<AComment>& AComment::Fields()
{
    static const PlistFields<AComment> fields{
        PlistKey<&AComment::mTitle>(kTitleKey, DefaultTitle(), PlistWrite::Always),
    };
    return fields;
}

QVStyledText AComment::GetStyledText() const
{
    if (mStyledText)
        return *mStyledText;
    QVStyledText text(mPlainText);
    text.setWasPlainText(true);
    return text;
}

void AComment::SaveOtherKeys(QVariantMap& dictionary) const
{
    dictionary.insert(kStyledTextKey, GetStyledText().qvr_savedData());
}

void AComment::LoadOtherKeys(const QVariantMap& dictionary)
{
    const QVariant styled = dictionary.value(kStyledTextKey);
    if (styled.typeId() == QMetaType::QByteArray)
    {
        const std::optional<QVStyledText> text = QVStyledText::qvr_attributedStringForSavedData(styled.toByteArray());
        mStyledText = text ? *text : DefaultText();
        mPlainText.clear();
        return;
    }
    const std::optional<QString> legacy = PlistString(dictionary.value(kLegacyTextKey));
    if (!legacy)
        QVThrow(QStringLiteral("dictionary->Get( CFSTR(\"Text\"), newText )"));
    mStyledText.reset();
    mPlainText = *legacy;
}

QString AComment::InternalGetActionDescriptionString() const
{
    const QString format = qvr::localized(QStringLiteral("hkCommentTitle"));
    return QVFormat(format, mTitle);
}

void AComment::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    searchee.Add(mTitle);
    searchee.Add(mStyledText ? mStyledText->String() : mPlainText);
}
