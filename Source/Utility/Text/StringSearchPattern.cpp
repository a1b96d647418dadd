#include "Utility/Text/StringSearchPattern.h"

#include <algorithm>

#include "Utility/Text/QVRegexExtension.h"

namespace
{

bool IsASCIIText(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

bool IsHexadecimalOrHyphen(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F') || u == u'-';
}

bool IsKeptAsItIs(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || u == u':' ||
           u == u'-';
}

} // namespace

StringSearchPattern::StringSearchPattern(const QString& pattern)
    : mPlain(Analyse(pattern)), mWord(Analyse(QStringLiteral("\\b") + pattern + QStringLiteral("\\b")))
{
    if (std::all_of(pattern.begin(), pattern.end(), IsHexadecimalOrHyphen))
        mHexadecimalLength = pattern.size();
}

// Reads the atoms that the query parser writes (kept characters, \xHH, \x{H…}, \s+, \b and a
// "?" after an atom); any other pattern is left to the regular expression alone.
StringSearchPattern::Form StringSearchPattern::Analyse(const QString& regex)
{
    Form form;
    form.regex = regex;
    if (regex.isEmpty())
        return form;

    QString run;
    bool onlyASCIILiterals = true;
    bool lastAtomInRun = false;
    const auto flush = [&]
    {
        if (!run.isEmpty())
            form.runs.push_back(run);
        run.clear();
    };
    const qsizetype n = regex.size();
    qsizetype i = 0;
    while (i < n)
    {
        const QChar c = regex[i];
        char32_t codePoint = 0;
        if (IsKeptAsItIs(c))
        {
            codePoint = c.unicode();
            ++i;
        }
        else if (c == u'\\' && i + 1 < n && regex[i + 1] == u'x')
        {
            qsizetype begin = i + 2;
            qsizetype end = 0;
            if (begin < n && regex[begin] == u'{')
            {
                ++begin;
                end = regex.indexOf(u'}', begin);
                if (end < 0)
                    return form;
                i = end + 1;
            }
            else
            {
                end = begin + 2;
                if (end > n)
                    return form;
                i = end;
            }
            bool ok = false;
            codePoint = char32_t(QStringView(regex).mid(begin, end - begin).toUInt(&ok, 16));
            if (!ok || end == begin)
                return form;
        }
        else if (QStringView(regex).mid(i).startsWith(u"\\s+"))
        {
            i += 3;
            flush();
            onlyASCIILiterals = false;
            lastAtomInRun = false;
            continue;
        }
        else if (QStringView(regex).mid(i).startsWith(u"\\b"))
        {
            i += 2;
            flush();
            onlyASCIILiterals = false;
            lastAtomInRun = false;
            continue;
        }
        else if (c == u'?' && i > 0)
        {
            ++i;
            // The atom before is optional, so it cannot be required.
            if (lastAtomInRun)
                run.chop(1);
            flush();
            onlyASCIILiterals = false;
            lastAtomInRun = false;
            continue;
        }
        else
        {
            return form;
        }

        if (codePoint < 0x80)
        {
            run.append(QChar(char16_t(codePoint)));
            lastAtomInRun = true;
        }
        else
        {
            flush();
            onlyASCIILiterals = false;
            lastAtomInRun = false;
        }
    }
    flush();
    form.understood = true;
    form.literal = onlyASCIILiterals && form.runs.size() == 1;
    return form;
}

bool StringSearchPattern::Search(const Form& form, const QString& text)
{
    if (form.regex.isEmpty())
        return false;
    // Against ASCII text an ASCII character matches only its ASCII case partner, so each run
    // must appear as it is, ignoring case. Other text may hold characters whose case folding
    // reaches ASCII (the Kelvin sign, the long s, ß): the regular expression decides there.
    if (form.understood && IsASCIIText(text))
    {
        for (const QString& run : form.runs)
            if (!text.contains(run, Qt::CaseInsensitive))
                return false;
        if (form.literal)
            return true;
    }
    return qvr::rangeOfRegex(text, form.regex, kQVRegexCaseInsensitive).found();
}
