#include "Collections/CFinderSelectionCollection.h"

#include <QDir>

#include "XCAF/XErrorHandler.h"

namespace
{
const QString kNotAvailable = QStringLiteral("The file manager's selection is not available on this system");

// Where a provider of the selection would start its request; the answer comes back under the
// token, as a list of paths.
void RequestSelection(unsigned long long token)
{
    QVLog("always", "%@", kNotAvailable);
    // Not a list of paths: the request failed.
    ThreadDataHolder::Finished(token, QString(), kNotAvailable);
}
} // namespace

CFinderSelectionCollection::CFinderSelectionCollection(const CFinderSelectionCollection& other)
    : CBaseCollection(other)
{
    QVAssertText(other.mHolder.Token() == ThreadDataHolder::kNull, "other.mHolder == ThreadData::kNull");
}

CFinderSelectionCollection::~CFinderSelectionCollection()
{
    mHolder.AbandonToken();
}

void CFinderSelectionCollection::CollectionTestStart()
{
    mHolder.AbandonToken();
    mHolder = ThreadDataHolder();
    mResults.reset();
    mPosition = 0;
    RequestSelection(mHolder.Start());
}

CollectionAnswer CFinderSelectionCollection::CollectionGetNext()
{
    if (!mResults)
    {
        const QVariant result = mHolder.IsFinished();
        if (!result.isValid())
            return CollectionAnswer::NotYet();
        mResults = result.typeId() == QMetaType::QStringList ? result.toStringList() : QStringList();
        if (result.typeId() == QMetaType::QVariantList)
            for (const QVariant& path : result.toList())
                if (path.typeId() == QMetaType::QString)
                    mResults->append(path.toString());
        mHolder.AbandonToken();
        mHolder = ThreadDataHolder();
    }
    if (mPosition < mResults->size())
        return CollectionAnswer::Item(QDir::cleanPath(mResults->at(mPosition++)));
    return CollectionAnswer::Nothing();
}

void CFinderSelectionCollection::CollectionTestAbort()
{
    mHolder.AbandonToken();
    mHolder = ThreadDataHolder();
    mResults = QStringList();
    mPosition = 0;
}

QString CFinderSelectionCollection::GetDescription() const
{
    return CollectionSupport::LocalizedText("clFinderSelection_LongDescription");
}
