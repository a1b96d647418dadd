// The 23 built-in palette themes: six drawn by fixed colour rules, the rest from theme texts.
#include <algorithm>
#include <cmath>

#include <QRegularExpression>

#include "Defines/QVPreferences.h"
#include "MFramework/ThemedPaletteThemeCustom.h"
#include "Utility/Tokens/QVJSON.h"
#include "XCAF/XErrorHandler.h"

namespace
{
QColor HSB(double h, double s, double b, double a = 1)
{
    return ThemedPaletteHSB(h, s, b, a);
}

QColor White(double w, double a = 1)
{
    return ThemedPaletteWhite(w, a);
}

// MARK: Themes drawn by rules

// The colours of one rule-drawn theme; the cell colours are (selected, unselected).
struct RuleColours
{
    QColor (*titleBar)(double op);
    QColor (*titleLine)(double op);
    QColor (*body)(double op);
    QColor (*frame)(double op);
    QColor titleText;
    std::optional<QColor> titleShadow;
    QColor cellText[2];
    QColor highlightedLetter[2];
    std::optional<QColor> cellShadow;
    QColor selectedCell;
};

class RuleTheme : public ThemedPaletteThemeStandard
{
public:
    explicit RuleTheme(QString name) : mName(std::move(name)) {}
    QString themeName() const override { return mName; }

    void drawTitleBarBackground(QPainter& painter, const QRectF& rect) override
    {
        FillRect(painter, rect, Colours().titleBar(opacity()));
    }
    void drawTitleBarLine(QPainter& painter, const QRectF& rect) override
    {
        FillRect(painter, rect, Colours().titleLine(opacity()));
    }
    void drawMainBackground(QPainter& painter, const QRectF& rect) override
    {
        FillRect(painter, rect, Colours().body(opacity()));
    }
    void drawFrame(QPainter& painter, const QPainterPath& outline) override
    {
        StrokeOutline(painter, outline, Colours().frame(opacity()));
    }
    QColor titleTextColor() override { return Colours().titleText; }
    std::optional<QColor> titleShadowColor() override { return Colours().titleShadow; }
    QColor cellTextColorHighlighted(bool selected) override { return Colours().cellText[selected ? 0 : 1]; }
    QColor cellTextColorOfHighlightedLetterHighlighted(bool selected) override
    {
        return Colours().highlightedLetter[selected ? 0 : 1];
    }
    std::optional<QColor> cellShadowColorHighlighted(bool) override { return Colours().cellShadow; }
    void drawCellBackground(QPainter& painter, const QRectF& rect, bool selected) override
    {
        // An unselected cell keeps the body showing through.
        if (selected)
            FillRect(painter, rect, Colours().selectedCell);
    }

protected:
    virtual const RuleColours& Colours() const = 0;

private:
    QString mName;
};

template <const RuleColours& Table>
class RuleThemeOf : public RuleTheme
{
public:
    using RuleTheme::RuleTheme;

protected:
    const RuleColours& Colours() const override { return Table; }
};

const QColor kChartRed = QColor::fromRgbF(220 / 255.f, 60 / 255.f, 14 / 255.f);

const RuleColours kTraditional{
    [](double op) { return White(0.09, op); },
    [](double op) { return White(0.15, op); },
    [](double op) { return White(0.07, op); },
    [](double op) { return White(0.8, op * 0.5); },
    Qt::white,
    HSB(0, 1, 0.05),
    {Qt::white, Qt::white},
    {White(2.0 / 3.0), White(2.0 / 3.0)},
    QColor(Qt::white),
    HSB(0.61, 0.96, 0.8),
};

const RuleColours kChart{
    [](double op) { return White(0.09, op); },
    [](double op)
    {
        QColor c = kChartRed;
        c.setAlphaF(float(std::clamp(op, 0.0, 1.0)));
        return c;
    },
    [](double op) { return White(0.08, op); },
    [](double op) { return White(0.8, op * 0.5); },
    kChartRed,
    HSB(13 / 360.0, 0.72, 0.7),
    {kChartRed, kChartRed},
    {kChartRed, kChartRed},
    HSB(13 / 360.0, 0.72, 0.7),
    HSB(175 / 360.0, 0.72, 0.4),
};

const RuleColours kRedNight{
    [](double op) { return HSB(0, 0.72, 0.3, op); },
    [](double op) { return HSB(0, 0.72, 0.7, op); },
    [](double op) { return HSB(0, 0.72, 0.05, op); },
    [](double op) { return HSB(0, 0.72, 0.7, op); },
    HSB(0, 0.72, 0.8),
    HSB(0, 0.72, 1),
    {HSB(0, 0.72, 0.8), HSB(0, 0.72, 0.8)},
    {HSB(0, 0.72, 1), HSB(0, 0.72, 1)},
    HSB(0, 0.72, 1),
    HSB(0, 0.72, 0.3),
};

const RuleColours kPink{
    [](double op) { return HSB(340 / 360.0, 0.9, 0.5, op); },
    [](double op) { return HSB(20 / 360.0, 0.3, 0.9, op); },
    [](double op) { return HSB(340 / 360.0, 0.9, 0.7, op); },
    [](double op) { return HSB(20 / 360.0, 0.3, 0.9, op); },
    HSB(20 / 360.0, 0.3, 0.9),
    std::nullopt,
    {HSB(340 / 360.0, 0.9, 0.7), HSB(20 / 360.0, 0.3, 0.9)},
    {HSB(340 / 360.0, 0.9, 0.5), HSB(20 / 360.0, 0.5, 1)},
    std::nullopt,
    HSB(20 / 360.0, 0.3, 0.9),
};

const RuleColours kRedWine{
    nullptr, // a gradient: drawn by the class
    [](double op) { return HSB(20 / 360.0, 0.3, 0.9, op); },
    [](double op) { return HSB(340 / 360.0, 0.9, 0.25, op); },
    [](double op) { return HSB(20 / 360.0, 0.3, 0.9, op); },
    HSB(20 / 360.0, 0.3, 0.9),
    std::nullopt,
    {HSB(340 / 360.0, 0.9, 0.25), HSB(20 / 360.0, 0.3, 0.9)},
    {HSB(340 / 360.0, 0.9, 0.5), HSB(20 / 360.0, 0.3, 0.65)},
    std::nullopt,
    HSB(20 / 360.0, 0.3, 0.9),
};

const RuleColours kSunset{
    nullptr, // gradients: drawn by the class
    [](double op) { return HSB(51 / 360.0, 0.7, 0.5, op); },
    nullptr,
    [](double op) { return HSB(51 / 360.0, 0.7, 0.5, op); },
    HSB(51 / 360.0, 0.7, 0.2),
    std::nullopt,
    {HSB(51 / 360.0, 0.45, 0.99), HSB(51 / 360.0, 0.7, 0.2)},
    {HSB(51 / 360.0, 0.45, 0.5), HSB(51 / 360.0, 0.7, 0.45)},
    std::nullopt,
    HSB(32 / 360.0, 0.95, 0.5),
};

class RedWineTheme : public RuleThemeOf<kRedWine>
{
public:
    RedWineTheme() : RuleThemeOf(QStringLiteral("Red Wine")) {}
    void drawTitleBarBackground(QPainter& painter, const QRectF& rect) override
    {
        FillGradient(painter, rect, HSB(340 / 360.0, 0.9, 0.1, opacity()), HSB(340 / 360.0, 0.9, 0.3, opacity()), 270);
    }
    void drawMainBackground(QPainter& painter, const QRectF& rect) override
    {
        RuleTheme::drawMainBackground(painter, rect);
        DrawTexture(painter, rect);
    }
};

class SunsetTheme : public RuleThemeOf<kSunset>
{
public:
    SunsetTheme() : RuleThemeOf(QStringLiteral("Sunset")) {}
    void drawTitleBarBackground(QPainter& painter, const QRectF& rect) override { Gradient(painter, rect); }
    void drawMainBackground(QPainter& painter, const QRectF& rect) override { Gradient(painter, rect); }

private:
    void Gradient(QPainter& painter, const QRectF& rect)
    {
        FillGradient(painter, rect, HSB(51 / 360.0, 0.45, 0.99, opacity()), HSB(32 / 360.0, 0.95, 0.99, opacity()), 270);
    }
};

// MARK: Data-driven themes

class TextTheme : public ThemedPaletteThemeStandardCustomWithString
{
public:
    TextTheme(QString name, const char* text) : mName(std::move(name)), mText(QString::fromUtf8(text)) {}
    QString themeName() const override { return mName; }
    QString preference() override { return mText; }

private:
    QString mName;
    QString mText;
};

class CustomTheme : public ThemedPaletteThemeStandardCustomWithString
{
public:
    QString themeName() const override { return QStringLiteral("Custom"); }
    QString preference() override
    {
        return QVPreferences::Get(QVPreferences::kCustomPaletteThemeID).value_or(QString::fromLatin1(kDefaultText));
    }
};

// One member per line, each after a tab, and a comma after the last one too.
constexpr const char kEveningText[] = "{\n"
                                      "\t\"IncludeTexture\" : true,\n"
                                      "\t\"TitleBackground\" : {\"c1\" : [0,0,80], \"c2\" : [0,0,67], \"angle\" : 270},\n"
                                      "\t\"TitleBorder\" : [0,0,100],\n"
                                      "\t\"BodyBackground\" : [0,0,100],\n"
                                      "\t\"BodyBackgroundSelected\" : [0,0,67],\n"
                                      "\t\"Frame\" : [0,0,67],\n"
                                      "\t\"TitleText\" : [0,0,0],\n"
                                      "\t\"Text\" : [0,0,0],\n"
                                      "\t\"TextHighlighted\" : [224,100,98],\n"
                                      "\t\"TextSelected\" : [0,0,0],\n"
                                      "\t\"TextSelectedHighlighted\" : [224,100,98],\n"
                                      "}";

// MARK: Reading theme texts

// A decimal number as the old form reads it: leading white space, then as much of a number as
// there is; 0 for none.
double LeadingNumber(const QString& part)
{
    const QByteArray bytes = part.trimmed().toLatin1();
    const char* begin = bytes.constData();
    char* end = nullptr;
    const double value = std::strtod(begin, &end);
    return end == begin || !std::isfinite(value) ? 0 : value;
}

std::optional<QColor> JSONColour(const std::optional<nlohmann::json>& value, float alpha)
{
    if (!value || !value->is_array() || value->size() != 3)
        return std::nullopt;
    double c[3];
    for (size_t i = 0; i < 3; ++i)
    {
        const nlohmann::json& element = (*value)[i];
        if (!element.is_number())
            return std::nullopt;
        c[i] = element.get<double>();
    }
    return HSB(c[0] / 360.0, c[1] / 100.0, c[2] / 100.0, alpha);
}

GradientOrColor JSONFill(const std::optional<nlohmann::json>& value, const QColor& fallback)
{
    GradientOrColor fill;
    if (value && value->is_object())
    {
        auto member = [&](const char* name) -> std::optional<nlohmann::json>
        {
            const auto it = value->find(name);
            if (it == value->end())
                return std::nullopt;
            return *it;
        };
        const QColor c1 = JSONColour(member("c1"), float(fallback.alphaF())).value_or(fallback);
        const QColor c2 = JSONColour(member("c2"), float(fallback.alphaF())).value_or(fallback);
        const std::optional<nlohmann::json> angle = member("angle");
        fill.angle = angle && angle->is_number() ? angle->get<float>() : 270.f;
        if (!std::isfinite(fill.angle))
            fill.angle = 270;
        if (c1 == c2)
            fill.color = c1;
        else
            fill.gradient = std::make_pair(c1, c2);
        return fill;
    }
    fill.color = JSONColour(value, float(fallback.alphaF())).value_or(fallback);
    return fill;
}
} // namespace

QString ThemedPaletteWithoutTrailingCommas(const QString& text)
{
    QString result;
    result.reserve(text.size());
    bool inString = false;
    for (qsizetype i = 0; i < text.size(); ++i)
    {
        const QChar c = text.at(i);
        if (inString)
        {
            result.append(c);
            if (c == QLatin1Char('\\') && i + 1 < text.size())
                result.append(text.at(++i));
            else if (c == QLatin1Char('"'))
                inString = false;
            continue;
        }
        if (c == QLatin1Char('"'))
            inString = true;
        else if (c == QLatin1Char(','))
        {
            qsizetype next = i + 1;
            while (next < text.size() && text.at(next).isSpace())
                ++next;
            if (next < text.size() && (text.at(next) == QLatin1Char('}') || text.at(next) == QLatin1Char(']')))
                continue;
        }
        result.append(c);
    }
    return result;
}

void ThemedPaletteThemeStandardCustomWithString::updateDetails()
{
    const QString text = preference();
    QVAssertText(!text.isNull(), "preference != nil");
    const float alpha = float(i_themedPaletteInfo.mOpacity) / 100.0f;
    if (alpha == mParsedAlpha && text == mParsedText && i_details.prefcode)
        return;
    const QString key = text + QVFormat("%f", double(alpha));
    mParsedText = text;
    mParsedAlpha = alpha;
    if (i_details.prefcode == key)
        return;
    i_details.prefcode = key;

    if (text.size() > kMaximumTextLength)
    {
        QVLog("always", "custom theme preference is not old or JSON format %@", text.left(256));
        ReadOldForm(QString(), alpha, true);
        return;
    }
    static const QRegularExpression oldForm(QStringLiteral("^\\s*\\d"));
    if (oldForm.match(text).hasMatch())
    {
        ReadOldForm(text, alpha, false);
        return;
    }
    const std::optional<nlohmann::json> object = qvr::JSONObject(ThemedPaletteWithoutTrailingCommas(text));
    if (object && object->is_object())
    {
        ReadJSONForm(&*object, alpha);
        return;
    }
    QVLog("always", "custom theme preference is not old or JSON format %@", text);
    ReadOldForm(text, alpha, false);
}

void ThemedPaletteThemeStandardCustomWithString::ReadOldForm(const QString& text, float alpha, bool unreadable)
{
    QStringList parts = unreadable ? QStringList() : text.split(QLatin1Char(','));
    const bool nine = parts.size() == 9;
    if (nine)
        parts += parts;
    const bool eighteen = parts.size() == 18;
    auto colour = [&](int group, double k, double a)
    {
        if (!eighteen)
        {
            QVLog("always", "custom theme preference has %lu (!= %d) fields (is %@)", (unsigned long)parts.size(), 18,
                  parts);
            return HSB(group * 50 / 360.0, 1, k, a);
        }
        const double hue = LeadingNumber(parts[group * 3]);
        const double saturation = LeadingNumber(parts[group * 3 + 1]);
        const double brightness = LeadingNumber(parts[group * 3 + 2]);
        return HSB(hue / 360.0, saturation / 100.0, k * brightness / 100.0, a);
    };
    CustomDetails& d = i_details;
    d.titleBackground.gradient = std::make_pair(colour(0, 1, alpha), colour(0, 0.67, alpha));
    d.titleBackground.angle = 270;
    d.titleBorder.color = colour(0, 1, alpha);
    d.bodyBackground.color = colour(0, 1, alpha);
    d.bodyBackgroundSelected.color = colour(3, nine ? 0.67 : 1, 1);
    d.includeTexture = true;
    d.frame = colour(0, 0.67, alpha);
    d.titleText = colour(1, 1, 1);
    d.text = colour(1, 1, 1);
    d.textHighlighted = colour(2, 1, 1);
    d.textSelected = colour(4, 1, 1);
    d.textSelectedHighlighted = colour(5, 1, 1);
}

void ThemedPaletteThemeStandardCustomWithString::ReadJSONForm(const void* opaque, float alpha)
{
    const nlohmann::json& object = *static_cast<const nlohmann::json*>(opaque);
    auto at = [&](const char* name)
    { return QVJSON::ValueObjectFromObject(object, QStringLiteral(".") + QLatin1String(name), nullptr); };
    auto colourOr = [&](const char* name, const QColor& fallback)
    { return JSONColour(at(name), float(fallback.alphaF())).value_or(fallback); };
    const QColor black = White(0, alpha);
    const QColor white = White(1, alpha);
    CustomDetails& d = i_details;
    const std::optional<nlohmann::json> texture = at("IncludeTexture");
    if (texture && texture->is_boolean())
        d.includeTexture = texture->get<bool>();
    else if (texture && texture->is_number())
        d.includeTexture = texture->get<double>() != 0;
    else
        d.includeTexture = true;
    d.titleBackground = JSONFill(at("TitleBackground"), black);
    d.titleBorder = JSONFill(at("TitleBorder"), white);
    d.bodyBackground = JSONFill(at("BodyBackground"), black);
    d.bodyBackgroundSelected = JSONFill(at("BodyBackgroundSelected"), ThemedPaletteWhite(0.5));
    d.frame = colourOr("Frame", white);
    d.titleText = colourOr("TitleText", Qt::white);
    d.text = colourOr("Text", Qt::white);
    d.textHighlighted = colourOr("TextHighlighted", Qt::white);
    d.textSelected = colourOr("TextSelected", Qt::white);
    d.textSelectedHighlighted = colourOr("TextSelectedHighlighted", Qt::white);
}

void ThemedPaletteThemeStandardCustomWithString::Fill(QPainter& painter, const QRectF& rect, const GradientOrColor& fill)
{
    if (fill.color)
        FillRect(painter, rect, *fill.color);
    else if (fill.gradient)
        FillGradient(painter, rect, fill.gradient->first, fill.gradient->second, fill.angle);
}

void ThemedPaletteThemeStandardCustomWithString::drawTitleBarBackground(QPainter& painter, const QRectF& rect)
{
    updateDetails();
    Fill(painter, rect, i_details.titleBackground);
}

void ThemedPaletteThemeStandardCustomWithString::drawTitleBarLine(QPainter& painter, const QRectF& rect)
{
    updateDetails();
    Fill(painter, rect, i_details.titleBorder);
}

void ThemedPaletteThemeStandardCustomWithString::drawMainBackground(QPainter& painter, const QRectF& rect)
{
    updateDetails();
    Fill(painter, rect, i_details.bodyBackground);
    if (i_details.includeTexture)
        DrawTexture(painter, rect);
}

void ThemedPaletteThemeStandardCustomWithString::drawFrame(QPainter& painter, const QPainterPath& outline)
{
    updateDetails();
    if (i_details.frame)
        StrokeOutline(painter, outline, *i_details.frame);
}

QColor ThemedPaletteThemeStandardCustomWithString::titleTextColor()
{
    updateDetails();
    return i_details.titleText.value_or(QColor());
}

QColor ThemedPaletteThemeStandardCustomWithString::cellTextColorHighlighted(bool selected)
{
    updateDetails();
    return (selected ? i_details.textSelected : i_details.text).value_or(QColor());
}

QColor ThemedPaletteThemeStandardCustomWithString::cellTextColorOfHighlightedLetterHighlighted(bool selected)
{
    updateDetails();
    return (selected ? i_details.textSelectedHighlighted : i_details.textHighlighted).value_or(QColor());
}

void ThemedPaletteThemeStandardCustomWithString::drawCellBackground(QPainter& painter, const QRectF& rect, bool selected)
{
    updateDetails();
    if (selected)
        Fill(painter, rect, i_details.bodyBackgroundSelected);
}

// MARK: Registration

namespace
{
template <typename T>
std::unique_ptr<ThemedPaletteThemeStandard> Make()
{
    return std::make_unique<T>();
}

#define QV_RULE_THEME(Class, Table, Name)                                                                        \
    class Class : public RuleThemeOf<Table>                                                                      \
    {                                                                                                            \
    public:                                                                                                      \
        Class() : RuleThemeOf(QStringLiteral(Name)) {}                                                           \
    };
QV_RULE_THEME(TraditionalTheme, kTraditional, "Traditional")
QV_RULE_THEME(ChartTheme, kChart, "Chart")
QV_RULE_THEME(RedNightTheme, kRedNight, "Red Night")
QV_RULE_THEME(PinkTheme, kPink, "Pink")
#undef QV_RULE_THEME

// The data-driven themes: name, class name, theme text.
struct TextThemeRow
{
    const char* name;
    const char* className;
    const char* text;
};
constexpr TextThemeRow kTextThemes[] = {
    {"Morning", "ThemedPaletteThemeStandardMorning", "198,85,99, 58,78,100, 224,100,98"},
    {"Dark Mode", "ThemedPaletteThemeStandardDarkMode", "0,0,0, 0,0,80, 0,0,100, 0,0,25, 0,0,100, 0,0,100"},
    {"Mojave Night", "ThemedPaletteThemeStandardMojaveNight", "30,9,13, 36,3,68, 36,3,68"},
    {"Blue Lagoon", "ThemedPaletteThemeStandardBlueLagoon", "200,100,40, 200,100,100, 200,40,100"},
    {"Blue Night", "ThemedPaletteThemeStandardBlueNight", "220,100,40, 200,100,100, 200,40,100"},
    {"Purple Dream", "ThemedPaletteThemeStandardPurpleDream", "320,90,40, 200,70,70, 90,90,80"},
    {"Orange Light", "ThemedPaletteThemeStandardOrangeLight", "0,100,90, 0,0,100, 230,100,40"},
    {"Blue", "ThemedPaletteThemeStandardBlue", "224,100,98, 198,85,99, 58,78,100"},
    {"Sunlight", "ThemedPaletteThemeStandardSunlight", "357,84,91, 58,78,100, 198,85,99"},
    {"Evening", "ThemedPaletteThemeStandardEvening", kEveningText},
    {"Signpost", "ThemedPaletteThemeStandardSignpost", "224,100,98, 0,0,100, 25,86,98"},
    {"Autumn", "ThemedPaletteThemeStandardAutumn", "25,86,98, 58,78,100, 224,100,98"},
    {"Sungroper", "ThemedPaletteThemeStandardSungroper", "224,100,98, 58,78,100, 198,85,99"},
    {"Vellish Purple", "ThemedPaletteThemeStandardVellishPurple", "252,81,100, 252,0,100, 50,100,100"},
    {"Evergreen", "ThemedPaletteThemeStandardEvergreen",
     "148,100,44, 0,0,100, 134,94,72, 148,73,88, 134,30,100, 134,100,100"},
    {"Blue Topaz", "ThemedPaletteThemeStandardBlueTopaz", "0,0,0, 36,3,40, 205,90,90"},
};

template <size_t Index>
std::unique_ptr<ThemedPaletteThemeStandard> MakeText()
{
    return std::make_unique<TextTheme>(QString::fromUtf8(kTextThemes[Index].name), kTextThemes[Index].text);
}

template <size_t... I>
void AddTextThemes(std::index_sequence<I...>)
{
    (ThemedPaletteThemeStandard::addClass(QString::fromLatin1(kTextThemes[I].className), &MakeText<I>,
                                          QString::fromUtf8(kTextThemes[I].name)),
     ...);
}
} // namespace

void ThemedPaletteThemeStandard::InstallThemes()
{
    addClass(QStringLiteral("ThemedPaletteThemeStandardTraditional"), &Make<TraditionalTheme>,
             QStringLiteral("Traditional"));
    addClass(QStringLiteral("ThemedPaletteThemeStandardChart"), &Make<ChartTheme>, QStringLiteral("Chart"));
    addClass(QStringLiteral("ThemedPaletteThemeStandardRedNight"), &Make<RedNightTheme>, QStringLiteral("Red Night"));
    addClass(QStringLiteral("ThemedPaletteThemeStandardPink"), &Make<PinkTheme>, QStringLiteral("Pink"));
    addClass(QStringLiteral("ThemedPaletteThemeStandardRedWine"), &Make<RedWineTheme>, QStringLiteral("Red Wine"));
    addClass(QStringLiteral("ThemedPaletteThemeStandardSunset"), &Make<SunsetTheme>, QStringLiteral("Sunset"));
    addClass(QStringLiteral("ThemedPaletteThemeStandardCustom"), &Make<CustomTheme>, QStringLiteral("Custom"));
    AddTextThemes(std::make_index_sequence<std::size(kTextThemes)>());
}
