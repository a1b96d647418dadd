#include "Utility/Text/XHTMLEntities.h"
#include "Utility/Text/QVBasicStringExtension.h"

#include <cstring>
#include <string_view>
#include <unordered_map>

namespace
{
struct Entity
{
    const char* name;
    int code;
};

// Ordered by code.
constexpr Entity kEntities[] = {
    {"quot", 34}, {"amp", 38}, {"lt", 60}, {"gt", 62}, {"nbsp", 160},
    {"iexcl", 161}, {"cent", 162}, {"pound", 163}, {"curren", 164}, {"yen", 165},
    {"brvbar", 166}, {"sect", 167}, {"uml", 168}, {"copy", 169}, {"ordf", 170},
    {"laquo", 171}, {"not", 172}, {"shy", 173}, {"reg", 174}, {"macr", 175},
    {"deg", 176}, {"plusmn", 177}, {"sup2", 178}, {"sup3", 179}, {"acute", 180},
    {"micro", 181}, {"para", 182}, {"middot", 183}, {"cedil", 184}, {"sup1", 185},
    {"ordm", 186}, {"raquo", 187}, {"frac14", 188}, {"frac12", 189}, {"frac34", 190},
    {"iquest", 191}, {"Agrave", 192}, {"Aacute", 193}, {"Acirc", 194}, {"Atilde", 195},
    {"Auml", 196}, {"Aring", 197}, {"AElig", 198}, {"Ccedil", 199}, {"Egrave", 200},
    {"Eacute", 201}, {"Ecirc", 202}, {"Euml", 203}, {"Igrave", 204}, {"Iacute", 205},
    {"Icirc", 206}, {"Iuml", 207}, {"ETH", 208}, {"Ntilde", 209}, {"Ograve", 210},
    {"Oacute", 211}, {"Ocirc", 212}, {"Otilde", 213}, {"Ouml", 214}, {"times", 215},
    {"Oslash", 216}, {"Ugrave", 217}, {"Uacute", 218}, {"Ucirc", 219}, {"Uuml", 220},
    {"Yacute", 221}, {"THORN", 222}, {"szlig", 223}, {"agrave", 224}, {"aacute", 225},
    {"acirc", 226}, {"atilde", 227}, {"auml", 228}, {"aring", 229}, {"aelig", 230},
    {"ccedil", 231}, {"egrave", 232}, {"eacute", 233}, {"ecirc", 234}, {"euml", 235},
    {"igrave", 236}, {"iacute", 237}, {"icirc", 238}, {"iuml", 239}, {"eth", 240},
    {"ntilde", 241}, {"ograve", 242}, {"oacute", 243}, {"ocirc", 244}, {"otilde", 245},
    {"ouml", 246}, {"divide", 247}, {"oslash", 248}, {"ugrave", 249}, {"uacute", 250},
    {"ucirc", 251}, {"uuml", 252}, {"yacute", 253}, {"thorn", 254}, {"yuml", 255},
    {"OElig", 338}, {"oelig", 339}, {"Scaron", 352}, {"scaron", 353}, {"Yuml", 376},
    {"fnof", 402}, {"circ", 710}, {"tilde", 732}, {"Alpha", 913}, {"Beta", 914},
    {"Gamma", 915}, {"Delta", 916}, {"Epsilon", 917}, {"Zeta", 918}, {"Eta", 919},
    {"Theta", 920}, {"Iota", 921}, {"Kappa", 922}, {"Lambda", 923}, {"Mu", 924},
    {"Nu", 925}, {"Xi", 926}, {"Omicron", 927}, {"Pi", 928}, {"Rho", 929},
    {"Sigma", 931}, {"Tau", 932}, {"Upsilon", 933}, {"Phi", 934}, {"Chi", 935},
    {"Psi", 936}, {"Omega", 937}, {"alpha", 945}, {"beta", 946}, {"gamma", 947},
    {"delta", 948}, {"epsilon", 949}, {"zeta", 950}, {"eta", 951}, {"theta", 952},
    {"iota", 953}, {"kappa", 954}, {"lambda", 955}, {"mu", 956}, {"nu", 957},
    {"xi", 958}, {"omicron", 959}, {"pi", 960}, {"rho", 961}, {"sigmaf", 962},
    {"sigma", 963}, {"tau", 964}, {"upsilon", 965}, {"phi", 966}, {"chi", 967},
    {"psi", 968}, {"omega", 969}, {"thetasym", 977}, {"upsih", 978}, {"piv", 982},
    {"ensp", 8194}, {"emsp", 8195}, {"thinsp", 8201}, {"zwnj", 8204}, {"zwj", 8205},
    {"lrm", 8206}, {"rlm", 8207}, {"ndash", 8211}, {"mdash", 8212}, {"lsquo", 8216},
    {"rsquo", 8217}, {"sbquo", 8218}, {"ldquo", 8220}, {"rdquo", 8221}, {"bdquo", 8222},
    {"dagger", 8224}, {"Dagger", 8225}, {"bull", 8226}, {"hellip", 8230}, {"permil", 8240},
    {"prime", 8242}, {"Prime", 8243}, {"lsaquo", 8249}, {"rsaquo", 8250}, {"oline", 8254},
    {"frasl", 8260}, {"euro", 8364}, {"image", 8465}, {"weierp", 8472}, {"real", 8476},
    {"trade", 8482}, {"alefsym", 8501}, {"larr", 8592}, {"uarr", 8593}, {"rarr", 8594},
    {"darr", 8595}, {"harr", 8596}, {"crarr", 8629}, {"lArr", 8656}, {"uArr", 8657},
    {"rArr", 8658}, {"dArr", 8659}, {"hArr", 8660}, {"forall", 8704}, {"part", 8706},
    {"exist", 8707}, {"empty", 8709}, {"nabla", 8711}, {"isin", 8712}, {"notin", 8713},
    {"ni", 8715}, {"prod", 8719}, {"sum", 8721}, {"minus", 8722}, {"lowast", 8727},
    {"radic", 8730}, {"prop", 8733}, {"infin", 8734}, {"ang", 8736}, {"and", 8743},
    {"or", 8744}, {"cap", 8745}, {"cup", 8746}, {"int", 8747}, {"there4", 8756},
    {"sim", 8764}, {"cong", 8773}, {"asymp", 8776}, {"ne", 8800}, {"equiv", 8801},
    {"le", 8804}, {"ge", 8805}, {"sub", 8834}, {"sup", 8835}, {"nsub", 8836},
    {"sube", 8838}, {"supe", 8839}, {"oplus", 8853}, {"otimes", 8855}, {"perp", 8869},
    {"sdot", 8901}, {"lceil", 8968}, {"rceil", 8969}, {"lfloor", 8970}, {"rfloor", 8971},
    {"lang", 9001}, {"rang", 9002}, {"loz", 9674}, {"spades", 9824}, {"clubs", 9827},
    {"hearts", 9829}, {"diams", 9830},
};
static_assert(sizeof(kEntities) / sizeof(kEntities[0]) == 252);

struct Tables
{
    std::unordered_map<std::string_view, int> entityToChar;
    std::unordered_map<int, const char*> charToEntity;
};

// Built once, under the guard of a function-local static, and only read afterwards.
const Tables& GetTables()
{
    static const Tables tables = [] {
        Tables t;
        for (const Entity& entity : kEntities)
        {
            t.entityToChar.emplace(entity.name, entity.code);
            t.charToEntity.emplace(entity.code, entity.name);
        }
        return t;
    }();
    return tables;
}

enum class Form
{
    Named,
    NonASCIINamed,
    Numeric,
};

QString Encode(const QString& text, Form form)
{
    const Tables& tables = GetTables();
    QString result;
    result.reserve(text.size() + 16);
    for (const QChar unit : text)
    {
        const int code = unit.unicode();
        const char* name = nullptr;
        if ((code < 128 ? code == '"' || code == '&' || code == '<' || code == '>' : code >= 160))
        {
            const auto found = tables.charToEntity.find(code);
            if (found != tables.charToEntity.end())
                name = found->second;
        }
        if (!name || (form == Form::NonASCIINamed && code < 128))
            result += unit;
        else if (form == Form::Numeric)
        {
            result += QLatin1String("&#");
            result += QString::number(code);
            result += QLatin1Char(';');
        }
        else
        {
            result += QLatin1Char('&');
            result += QLatin1String(name);
            result += QLatin1Char(';');
        }
    }
    return result;
}

bool IsDigit(char16_t c)
{
    return c >= '0' && c <= '9';
}


bool IsAlphanumeric(char16_t c)
{
    return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
} // namespace

QString XHTMLEntities::GetEncoded(const QString& text)
{
    return Encode(text, Form::Named);
}

QString XHTMLEntities::GetNonASCIIEncoded(const QString& text)
{
    return Encode(text, Form::NonASCIINamed);
}

QString XHTMLEntities::GetEncodedNumeric(const QString& text)
{
    return Encode(text, Form::Numeric);
}

// Scans for "&(#[0-9]+|#[xX][0-9A-Fa-f]+|[A-Za-z0-9]+);" from left to right, as a regular
// expression search would, without building one.
QString XHTMLEntities::GetDecoded(const QString& text)
{
    const Tables& tables = GetTables();
    const char16_t* s = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype n = text.size();
    QString result;
    result.reserve(n);
    qsizetype copied = 0;
    for (qsizetype i = 0; i < n; ++i)
    {
        if (s[i] != '&')
            continue;
        qsizetype j = i + 1;
        int64_t number = -1;
        bool numeric = false;
        if (j < n && s[j] == '#')
        {
            numeric = true;
            if (j + 1 < n && (s[j + 1] == 'x' || s[j + 1] == 'X') && j + 2 < n && qvr::HexDigitValue(s[j + 2]) >= 0)
            {
                // Overflow saturates at 32 bits; as a signed number that is below 0 and the
                // reference stays as written.
                uint64_t value = 0;
                for (j += 2; j < n && qvr::HexDigitValue(s[j]) >= 0; ++j)
                    value = std::min<uint64_t>((value << 4) | qvr::HexDigitValue(s[j]), UINT32_MAX);
                number = static_cast<int32_t>(static_cast<uint32_t>(value));
            }
            else if (j + 1 < n && IsDigit(s[j + 1]))
            {
                int64_t value = 0;
                for (++j; j < n && IsDigit(s[j]); ++j)
                    value = std::min<int64_t>(value * 10 + (s[j] - '0'), INT32_MAX);
                number = value;
            }
            else
                continue;
        }
        else
        {
            while (j < n && IsAlphanumeric(s[j]))
                ++j;
            if (j == i + 1)
                continue;
        }
        if (j >= n || s[j] != ';')
            continue;
        if (!numeric)
        {
            const qsizetype length = j - i - 1;
            if (length > kMaxEntityNameLength)
            {
                i = j;
                continue;
            }
            char name[kMaxEntityNameLength + 1];
            for (qsizetype k = 0; k < length; ++k)
                name[k] = static_cast<char>(s[i + 1 + k]);
            const auto found = tables.entityToChar.find(std::string_view(name, static_cast<size_t>(length)));
            if (found == tables.entityToChar.end())
            {
                i = j;
                continue;
            }
            number = found->second;
        }
        if (number < 0)
        {
            i = j;
            continue;
        }
        result.append(QStringView(text).mid(copied, i - copied));
        result += QChar(static_cast<char16_t>(number & 0xFFFF));
        copied = j + 1;
        i = j;
    }
    if (copied == 0)
        return text;
    result.append(QStringView(text).mid(copied));
    return result;
}
