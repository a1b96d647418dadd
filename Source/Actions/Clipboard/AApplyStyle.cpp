#include "Actions/Clipboard/AApplyStyle.h"

#include <algorithm>
#include <memory>

#include <fontconfig/fontconfig.h>

#include "MFramework/XClipboardDataSet.h"
#include "Utility/Colors/QVColorForms.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Tokens/Calculate.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kTargetPrefix = QStringLiteral("Target");
const QString kAttributesKey = QStringLiteral("Attributes");
const QString kFontNameKey = QStringLiteral("QVFontName");
const QString kFontSizeKey = QStringLiteral("QVFontSize");
const QString kBiggerKey = QStringLiteral("QVBigger");
const QString kSmallerKey = QStringLiteral("QVSmaller");
const QString kColorKey = QStringLiteral("NSColor");
const QString kBackgroundColorKey = QStringLiteral("NSBackgroundColor");
const QString kUnderlineKey = QStringLiteral("NSUnderline");
// The font of a run that has none.
const QString kDefaultFontFamily = QStringLiteral("Helvetica");
constexpr double kDefaultFontSize = 12;
constexpr float kCredit = 10;

AApplyStyle::FontCatalogueHook& FontCatalogue()
{
    static AApplyStyle::FontCatalogueHook hook;
    return hook;
}

struct FontName
{
    QString family;
    bool bold = false;
    bool italic = false;
};

// "Family-Traits" where the traits are ones we know; otherwise the whole name is the family.
FontName ParseFontName(const QString& name)
{
    static const struct
    {
        const char* suffix;
        bool bold;
        bool italic;
    } kTraits[] = {{"-BoldItalic", true, true}, {"-BoldOblique", true, true}, {"-Bold", true, false},
                   {"-Italic", false, true},    {"-Oblique", false, true}};
    for (const auto& t : kTraits)
    {
        const QLatin1StringView suffix(t.suffix);
        if (name.size() > suffix.size() && name.endsWith(suffix))
            return {name.left(name.size() - suffix.size()), t.bold, t.italic};
    }
    return {name, false, false};
}

bool IsFont(const QString& family)
{
    if (family.isEmpty())
        return false;
    const auto& hook = FontCatalogue();
    return !hook || hook(family);
}

std::optional<QVTextColor> TextColor(const QVariant& value)
{
    const std::optional<QString> text = PlistString(value);
    if (!text || !qvr::isSavableString(text))
        return std::nullopt;
    const std::optional<QVColor> colour = qvr::colorFromSavableString(text);
    if (!colour)
        return std::nullopt;
    const QColor c = colour->Resolve();
    if (!c.isValid())
        return std::nullopt;
    return QVTextColor::RGB(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue()), float(c.alphaF()));
}

// The attributes the styled text can hold, from what is left of the stored ones; each applies
// over the attributes of a run.
struct RemainingAttributes
{
    std::optional<QVTextColor> foreground;
    std::optional<QVTextColor> background;
    std::optional<bool> underline;

    bool Any() const { return foreground || background || underline; }
    void ApplyTo(QVTextAttributes& attributes) const
    {
        if (foreground)
            attributes.foreground = foreground;
        if (background)
            attributes.background = background;
        if (underline)
            attributes.underline = *underline;
    }
};

RemainingAttributes ReadRemaining(const QVariantMap& attributes)
{
    RemainingAttributes remaining;
    remaining.foreground = TextColor(attributes.value(kColorKey));
    remaining.background = TextColor(attributes.value(kBackgroundColorKey));
    const QVariant underline = attributes.value(kUnderlineKey);
    if (const auto flag = PlistBool(underline))
        remaining.underline = *flag;
    else if (const auto number = PlistReal(underline))
        remaining.underline = *number != 0;
    return remaining;
}

// The runs of `text` with those inside `range` split off at its ends, so that every run lies
// wholly inside or wholly outside it.
std::vector<QVTextRun> RunsSplitAt(const QVStyledText& text, QVRange range)
{
    std::vector<QVTextRun> runs;
    const qsizetype begin = range.location;
    const qsizetype end = range.location + range.length;
    for (const QVTextRun& run : text.Runs())
    {
        const qsizetype runEnd = run.location + run.length;
        qsizetype at = run.location;
        for (const qsizetype cut : {begin, end})
            if (cut > at && cut < runEnd)
            {
                runs.push_back({at, cut - at, run.attributes});
                at = cut;
            }
        runs.push_back({at, runEnd - at, run.attributes});
    }
    return runs;
}
} // namespace

QV_DEFINE_ACTION_MAKER(AApplyStyle)
{
    Q_UNUSED(kind);
    return std::make_unique<AApplyStyle>();
}

AApplyStyle::AApplyStyle()
{
    TakeFieldDefaults();
}

void AApplyStyle::SetFontCatalogueHook(FontCatalogueHook hook)
{
    FontCatalogue() = std::move(hook);
}

const PlistFields<AApplyStyle>& AApplyStyle::Fields()
{
    static const PlistFields<AApplyStyle> fields{
        PlistKey<&AApplyStyle::mRangeType>(QStringLiteral("StringRangeType"), kStringRangeTypes, PlistWrite::Always),
        PlistKey<&AApplyStyle::mFirst>(QStringLiteral("First"), QStringLiteral("2"), PlistWrite::Always),
        PlistKey<&AApplyStyle::mSecond>(QStringLiteral("Second"), QStringLiteral("4"), PlistWrite::Always),
    };
    return fields;
}

void AApplyStyle::CopyOtherMembers(const AApplyStyle& from)
{
    mTarget = from.mTarget;
    mAttributes = from.mAttributes;
}

void AApplyStyle::SaveOtherKeys(QVariantMap& dictionary) const
{
    mTarget.SaveToDictionary(dictionary, kTargetPrefix);
    dictionary.insert(kAttributesKey, mAttributes);
}

void AApplyStyle::LoadOtherKeys(const QVariantMap& dictionary)
{
    mTarget.InitializeFromDictionary(dictionary, kTargetPrefix);
    const std::optional<QVariantMap> attributes = PlistDictionary(dictionary.value(kAttributesKey));
    if (!attributes)
        QVThrow(QStringLiteral(
            "dictionary->Get( CFSTR(\"Attributes\"), attributes, CFDictionaryRef(nullptr) )"));
    mAttributes = *attributes;
}

QString AApplyStyle::InternalGetActionDescriptionString() const
{
    return QVFormat(qvr::localized(QStringLiteral("qvApplyStyleHTMLDescriptionTitleFormat")).toUtf8().constData(),
                    mTarget.GetDisplayName());
}

void AApplyStyle::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    mTarget.AddMatchStrings(searchee);
    const int values = StringRange::CountTypeValues(mRangeType);
    if (values >= 1)
        searchee.Add(mFirst);
    if (values >= 2)
        searchee.Add(mSecond);
}

float AApplyStyle::Apply(QVStyledText& text, bool whole) const
{
    QVRange range{0, text.Length()};
    if (!whole && !StringRange::FindMatch(range, mRangeType, text.String(), mFirst, mSecond))
    {
        QVLog("display", "Failed to get range for expressions %@ and %@", mFirst, mSecond);
        return kCredit;
    }

    QVariantMap attributes = mAttributes;
    const std::optional<QString> fontName = PlistString(attributes.take(kFontNameKey));
    const std::optional<QString> fontSize = PlistString(attributes.take(kFontSizeKey));
    const bool bigger = PlistBool(attributes.take(kBiggerKey)).value_or(false);
    const bool smaller = PlistBool(attributes.take(kSmallerKey)).value_or(false);
    const RemainingAttributes remaining = ReadRemaining(attributes);
    const bool changesFont = fontName || fontSize || bigger != smaller;
    if (!changesFont && !remaining.Any())
        return kCredit;

    // The font name is looked up once, not per run.
    const std::optional<FontName> font = fontName ? std::optional(ParseFontName(*fontName)) : std::nullopt;
    const bool fontExists = font && IsFont(font->family);
    const QVariantMap lengthContext{{QStringLiteral("LENGTH"), qint64(text.Length())}};
    const qsizetype end = range.location + range.length;
    std::vector<QVTextRun> runs = RunsSplitAt(text, range);
    for (QVTextRun& run : runs)
    {
        if (run.location < range.location || run.location >= end || run.length == 0)
            continue;
        QVTextAttributes& a = run.attributes;
        if (changesFont)
        {
            const double current = a.fontSize > 0 ? a.fontSize : kDefaultFontSize;
            double size = current;
            if (fontSize)
            {
                QVariantMap context = lengthContext;
                context.insert(QStringLiteral("FONTSIZE"), current);
                double value = 0;
                if (!Calculate::CalculateValue(*fontSize, value, &context))
                    QVLog("display", "Failed to get font size for expressions %@", *fontSize);
                else if (value > 0)
                    size = value;
            }
            if (bigger && !smaller)
                size += 1;
            else if (smaller && !bigger)
                size = std::max(1.0, size - 1);
            if (font)
            {
                if (fontExists)
                {
                    a.fontFamily = font->family;
                    a.bold = font->bold;
                    a.italic = font->italic;
                    a.fontSize = size;
                }
            }
            else
            {
                if (a.fontFamily.isEmpty())
                    a.fontFamily = kDefaultFontFamily;
                a.fontSize = size;
            }
        }
        remaining.ApplyTo(a);
    }
    const bool plain = text.wasPlainText();
    text = QVStyledText::FromRuns(text.String(), std::move(runs));
    text.setWasPlainText(plain && text.Runs().size() <= 1 && text.AttributesAt(0).IsPlain());
    return kCredit;
}

namespace
{
struct FcPatternFree
{
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using FcPatternPtr = std::unique_ptr<FcPattern, FcPatternFree>;

QString FcText(FcPattern* font, const char* object)
{
    FcChar8* value = nullptr;
    if (FcPatternGetString(font, object, 0, &value) != FcResultMatch || !value)
        return QString();
    return QString::fromUtf8(reinterpret_cast<const char*>(value));
}

// A font's full name; a font file without one is named by its family and style.
QString FcDisplayName(FcPattern* font)
{
    const QString full = FcText(font, FC_FULLNAME);
    if (!full.isEmpty())
        return full;
    const QString style = FcText(font, FC_STYLE);
    return style.isEmpty() ? FcText(font, FC_FAMILY) : FcText(font, FC_FAMILY) + QLatin1Char(' ') + style;
}

std::optional<QString> FontOfPostScriptName(const QByteArray& name)
{
    FcPatternPtr pattern(FcPatternCreate());
    FcPatternAddString(pattern.get(), FC_POSTSCRIPT_NAME, reinterpret_cast<const FcChar8*>(name.constData()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FULLNAME, FC_FAMILY, FC_STYLE, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern.get(), objects);
    FcObjectSetDestroy(objects);
    std::optional<QString> found;
    if (fonts && fonts->nfont > 0)
        found = FcDisplayName(fonts->fonts[0]);
    if (fonts)
        FcFontSetDestroy(fonts);
    return found;
}

// Fontconfig always answers a match, falling back to some other font; only a font of the
// family asked for counts.
std::optional<QString> FontOfFamily(const FontName& font)
{
    FcPatternPtr pattern(FcPatternCreate());
    const QByteArray family = font.family.toUtf8();
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.constData()));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, font.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, font.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    FcPatternPtr match(FcFontMatch(nullptr, pattern.get(), &result));
    if (!match || result != FcResultMatch)
        return std::nullopt;
    for (int index = 0;; ++index)
    {
        FcChar8* name = nullptr;
        if (FcPatternGetString(match.get(), FC_FAMILY, index, &name) != FcResultMatch)
            return std::nullopt;
        if (QString::fromUtf8(reinterpret_cast<const char*>(name)).compare(font.family, Qt::CaseInsensitive) == 0)
            return FcDisplayName(match.get());
    }
}
} // namespace

std::optional<QString> AApplyStyle::FontDisplayName(const QString& postScriptName)
{
    if (postScriptName.trimmed().isEmpty() || !FcInit())
        return std::nullopt;
    if (std::optional<QString> name = FontOfPostScriptName(postScriptName.toUtf8()))
        return name;
    return FontOfFamily(ParseFontName(postScriptName));
}

void AApplyStyle::UpdateToDefaultValues(bool forNewAction)
{
    UpdateActionUID();
    mTarget.UpdateToDefaultValues(forNewAction);
}

float AApplyStyle::DoAction()
{
    const auto dataSet = mTarget.GetClipboardDataSet();
    if (!dataSet)
    {
        ThisActionFailed(QStringLiteral("Apply Style cannot get target"));
        return 0;
    }
    QVStyledText text = dataSet->AttributedString(true).value_or(QVStyledText());
    Apply(text, false);
    if (const QVResult<void> written = mTarget.WriteClipboardDataSet(XClipboardDataSet::MakeShared(text)); !written)
        ThisActionFailed(QVFormat("Apply Style failed to write result with error %@", written.error()));
    return kCredit;
}
