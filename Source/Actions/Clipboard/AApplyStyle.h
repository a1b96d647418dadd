// Apply Style: restyles part of the text on a clipboard with a stored set of text attributes,
// and writes the result back to the same clipboard. Font changes may be relative (a point bigger
// or smaller) or calculated from each run's current size (FONTSIZE).
//
// The attributes are kept by their stored names with property-list values: "QVFontName",
// "QVFontSize", "QVBigger" and "QVSmaller" of the action's own, and "NSColor",
// "NSBackgroundColor" (saved colour strings) and "NSUnderline" (a number, 0 for none), which the
// styled text holds. A font name may carry its traits after a hyphen ("DejaVu Sans-Bold",
// "-Italic", "-Oblique", "-BoldItalic", "-BoldOblique"). Other attributes stay in the file and are
// not applied.
#pragma once

#include <functional>
#include <optional>

#include "Actions/Framework/HActionOf.h"
#include "MFramework/ClipboardTarget.h"
#include "Utility/Text/QVStyledText.h"
#include "Utility/Text/StringRange.h"
#include "XCAF/XPlistFields.h"

class AApplyStyle : public HActionOf<AApplyStyle, HActionType::ApplyStyle>
{
public:
    AApplyStyle();

    // Styles `text` (the whole of it with `whole`, else the range the action picks); returns 10.
    float Apply(QVStyledText& text, bool whole) const;

    QString InternalGetActionDescriptionString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;
    float DoAction() override;
    void UpdateToDefaultValues(bool forNewAction) override;

    const ClipboardTarget& GetTarget() const { return mTarget; }
    StringRangeType GetRangeType() const { return mRangeType; }
    const QString& GetFirst() const { return mFirst; }
    const QString& GetSecond() const { return mSecond; }
    const QVariantMap& GetAttributes() const { return mAttributes; }
    void SetTarget(const ClipboardTarget& target) { mTarget = target; }
    void SetRange(StringRangeType type, const QString& first, const QString& second)
    {
        mRangeType = type;
        mFirst = first;
        mSecond = second;
    }
    void SetAttributes(const QVariantMap& attributes) { mAttributes = attributes; }

    // Whether a font family is installed. The engine binds it to its GUI application's fonts;
    // unbound (and with an empty hook), every non-empty name is a font.
    using FontCatalogueHook = std::function<bool(const QString& family)>;
    static void SetFontCatalogueHook(FontCatalogueHook hook);

    // The name a user knows a stored font by ("DejaVu Sans Bold" for "DejaVuSans-Bold"), read
    // from the installed fonts: the font of that PostScript name, else a font of the family with
    // the traits after the hyphen; none when no installed font is that font.
    static std::optional<QString> FontDisplayName(const QString& postScriptName);

private:
    friend HActionOf;
    void CopyOtherMembers(const AApplyStyle& from);
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);
    static const PlistFields<AApplyStyle>& Fields();

    ClipboardTarget mTarget;
    StringRangeType mRangeType{};
    QString mFirst;
    QString mSecond;
    QVariantMap mAttributes;
};
