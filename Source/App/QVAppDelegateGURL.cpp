#include "App/QVAppDelegateGURL.h"

#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVRegexExtension.h"

namespace
{
struct EditorURLForm
{
    uint32_t kind;
    const char* pattern;
};

// Anchored to the whole text; white space and one pair of angle brackets may surround the link.
// The last value is lazy, so that a closing bracket and trailing white space stay outside it.
constexpr EditorURLForm kForms[] = {
    {0, "\\A\\s*<?(\\w+):/+m=([^/]+?)>?\\s*\\Z"},
    {1, "\\A\\s*<?(\\w+):/+q=([^/]+?)>?\\s*\\Z"},
    {2, "\\A\\s*<?(\\w+):/+g=([^/]+)/q=([^/]+?)>?\\s*\\Z"},
    {3, "\\A\\s*<?(\\w+):/+a=([^/]+?)>?\\s*\\Z"},
    {4, "\\A\\s*<?(\\w+):/+c=([^/]+)/a=([^/]+?)>?\\s*\\Z"},
};
} // namespace

std::vector<EditorURLRequest> ParseEditorURL(const QString& text)
{
    std::vector<EditorURLRequest> requests;
    if (text.size() > kMaxEditorURLLength)
        return requests;
    for (const EditorURLForm& form : kForms)
    {
        const std::optional<QStringList> captures =
            qvr::captureComponentsMatchedByRegex(text, QString::fromLatin1(form.pattern));
        if (!captures || captures->size() < 3 ||
            captures->at(1).compare(QLatin1String("quavrel"), Qt::CaseInsensitive) != 0)
            continue;
        const QString first = qvr::decodeURLField(captures->at(2));
        const std::optional<QString> second =
            captures->size() > 3 ? std::optional<QString>(qvr::decodeURLField(captures->at(3))) : std::nullopt;
        EditorURLRequest request;
        request.kind = form.kind;
        switch (form.kind)
        {
        case 0:
            request.macro = first;
            break;
        case 1:
        case 3:
            request.search = first;
            break;
        case 2:
            request.group = first;
            request.search = second;
            break;
        case 4:
            request.category = first;
            request.search = second;
            break;
        }
        requests.push_back(std::move(request));
    }
    return requests;
}
