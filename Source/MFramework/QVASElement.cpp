#include "MFramework/QVASElement.h"

#include <atomic>

#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"

namespace
{
std::atomic<unsigned long>& UntitledCounter()
{
    static std::atomic<unsigned long> counter{0};
    return counter;
}
} // namespace

QVASElement::QVASElement() : mUniqueID(QVUUIDString()), mName(QVFormat("Untitled %lu", ++UntitledCounter())) {}

QVASElement::QVASElement(const QString& name) : mUniqueID(QVUUIDString()), mName(name) {}

QVASElement::QVASElement(const QString& name, const QString& uniqueID) : mUniqueID(uniqueID), mName(name) {}

void QVASElement::ResetUntitledCounterForTesting()
{
    UntitledCounter() = 0;
}

void QVASElement::clearContainer()
{
    mKind = kSpecifierNone;
    mContainer.reset();
    mContainerProperty.clear();
    mContainerIndex = 0;
}

void QVASElement::SetContainer(const std::shared_ptr<QVASElement>& container, const QString& property,
                               SpecifierKind kind, int64_t index)
{
    mContainer = container;
    mContainerProperty = property;
    mContainerIndex = index;
    mKind = kind;
}

void QVASElement::setNameContainer(const std::shared_ptr<QVASElement>& container, const QString& property)
{
    SetContainer(container, property, kSpecifierName, 0);
}

void QVASElement::setUIDContainer(const std::shared_ptr<QVASElement>& container, const QString& property)
{
    SetContainer(container, property, kSpecifierUniqueID, 0);
}

void QVASElement::setIndexContainer(const std::shared_ptr<QVASElement>& container, const QString& property,
                                    int64_t index)
{
    SetContainer(container, property, kSpecifierIndex, index);
}

void QVASElement::setPropertyContainer(const std::shared_ptr<QVASElement>& container, const QString& property)
{
    SetContainer(container, property, kSpecifierProperty, 0);
}

std::optional<QVariantMap> QVASElement::objectSpecifier() const
{
    const std::shared_ptr<QVASElement> container = mKind == kSpecifierNone ? nullptr : mContainer.lock();
    return objectSpecifierIn(container ? container->objectSpecifier() : std::nullopt);
}

std::optional<QVariantMap> QVASElement::objectSpecifierIn(const std::optional<QVariantMap>& outer) const
{
    QVAssertText(mKind != kSpecifierNone, "hasContainer");
    if (mKind == kSpecifierNone)
        return std::nullopt;
    static const QString kKey = QStringLiteral("key");
    static const QString kContainer = QStringLiteral("container");
    QVariantMap specifier{{kKey, mContainerProperty}};
    if (outer)
        specifier.insert(kContainer, *outer);
    switch (mKind)
    {
    case kSpecifierName:
        specifier.insert(QStringLiteral("name"), mName);
        break;
    case kSpecifierUniqueID:
        specifier.insert(QStringLiteral("uniqueID"), mUniqueID);
        break;
    case kSpecifierIndex:
        specifier.insert(QStringLiteral("index"), qint64(mContainerIndex));
        break;
    case kSpecifierProperty:
    case kSpecifierNone:
        break;
    }
    return specifier;
}

QString QVASElement::description() const
{
    return QVFormat("<QVASElement named %@ with UID %@>", mName, mUniqueID);
}
