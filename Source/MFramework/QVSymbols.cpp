#include "MFramework/QVSymbols.h"

#include <QFile>

#include "Platform/ApplicationIcons.h"

namespace QVSymbols
{

bool HasSymbols()
{
    // Every theme with symbolic icons has this one: it is the icon of a symbol-less fallback.
    static const bool kHasSymbols = bool(Platform::IconFileForName(QStringLiteral("image-missing-symbolic"))) ||
                                    bool(Platform::IconFileForName(QStringLiteral("edit-find-symbolic")));
    return kHasSymbols;
}

std::optional<QVImage> IconWithName(const QString& name)
{
    if (!HasSymbols() || name.isEmpty())
        return std::nullopt;
    const auto file = Platform::IconFileForName(name + QStringLiteral("-symbolic"));
    if (!file)
        return std::nullopt;
    QFile source(*file);
    if (!source.open(QIODevice::ReadOnly))
        return std::nullopt;
    std::optional<QVImage> image = QVImage::FromEncodedData(source.readAll());
    if (!image || !image->HasPixels())
        return std::nullopt;
    return image->WithName(name).WithTemplate(true);
}

} // namespace QVSymbols
