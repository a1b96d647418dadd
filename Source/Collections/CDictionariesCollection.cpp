#include "Collections/CDictionariesCollection.h"

#include "Utility/Tokens/QVDictionary.h"

QStringList CDictionariesCollection::CollectionTestGetResults()
{
    return QVDictionary::Dictionaries();
}

QString CDictionariesCollection::GetDescription() const
{
    return CollectionSupport::LocalizedText("clDictionaries_LongDescription");
}
