#include "Collections/CLinesInCollection.h"

#include "Utility/Text/StringSearchee.h"
#include "XCAF/XErrorHandler.h"

std::optional<QString> CollectionSupport::ReadSourceText(const ActionTextSource& source)
{
    ActionTextResult result = source.GetSourceResult(true);
    if (!result.text)
        QVAssertText(false, "contents");
    return std::move(result.text);
}

CLinesInCollection::CLinesInCollection(const CLinesInCollection& other)
    : CBaseCollection(other), mSource(other.mSource), mIncludeBlankLines(other.mIncludeBlankLines)
{
}

const PlistFields<CLinesInCollection>& CLinesInCollection::Fields()
{
    static const PlistFields<CLinesInCollection> fields{
        PlistKey<&CLinesInCollection::mIncludeBlankLines>(QStringLiteral("IncludeBlankLines"), false,
                                                          PlistWrite::Always),
    };
    return fields;
}

void CLinesInCollection::SaveSubclassToDictionary(QVariantMap& dictionary) const
{
    mSource.SaveToDictionary(dictionary, false);
    Fields().Save(*this, dictionary);
}

void CLinesInCollection::LoadSubclassFromDictionary(const QVariantMap& dictionary)
{
    mSource.InitializeFromDictionary(dictionary, false);
    Fields().Load(*this, dictionary);
}

int CLinesInCollection::CompareWithSame(const CBaseCollection& base) const
{
    const auto& other = static_cast<const CLinesInCollection&>(base);
    if (const int order = mSource.CompareWithSame(other.mSource))
        return order;
    return CollectionSupport::CompareValue(mIncludeBlankLines, other.mIncludeBlankLines);
}

void CLinesInCollection::CollectionTestStart()
{
    mLines.reset();
    if (std::optional<QString> text = CollectionSupport::ReadSourceText(mSource))
    {
        mLines.emplace(std::move(*text));
        mLines->setIncludeBlank(mIncludeBlankLines);
    }
}

CollectionAnswer CLinesInCollection::CollectionGetNext()
{
    if (!mLines)
        return CollectionAnswer::Nothing();
    std::optional<QString> line = mLines->nextObject();
    return line ? CollectionAnswer::Item(std::move(*line)) : CollectionAnswer::Nothing();
}

QString CLinesInCollection::GetDescription() const
{
    return CollectionSupport::LocalizedFormat("clLinesIn_LongDescription",
                                              mSource.GetActionDescriptionString().value_or(QString()));
}

void CLinesInCollection::AddMatchStrings(StringSearchee& searchee) const
{
    CBaseCollection::AddMatchStrings(searchee);
    mSource.AddMatchStrings(searchee);
}

void CLinesInCollection::UpdateToDefaultValues(bool forNewAction)
{
    mSource.UpdateToDefaultValues(forNewAction);
}
