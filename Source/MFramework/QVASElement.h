// The base of the scripting elements of the engine and the editor: a name, a unique identifier,
// and where the element sits (its container, the container's element key, and how a script addresses it: by
// name, unique ID, index or as a property). The scripting interface reaches elements through
// bus methods, so the "object specifier" is the addressing data itself, which a reply can carry.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <QString>
#include <QVariantMap>

class QVASElement
{
public:
    enum SpecifierKind : int32_t
    {
        kSpecifierNone = 0,
        kSpecifierName = 1,
        kSpecifierUniqueID = 2,
        kSpecifierIndex = 3,
        kSpecifierProperty = 4,
    };

    // A fresh UUID and the name "Untitled N", N counting such elements from 1 in this process.
    QVASElement();
    explicit QVASElement(const QString& name);
    QVASElement(const QString& name, const QString& uniqueID);
    virtual ~QVASElement() = default;

    const QString& name() const { return mName; }
    virtual void setName(const QString& name) { mName = name; }
    const QString& uniqueID() const { return mUniqueID; }
    void setUniqueID(const QString& uniqueID) { mUniqueID = uniqueID; }

    // The container; null for the application itself, whose elements these are by default.
    std::shared_ptr<QVASElement> container() const { return mContainer.lock(); }
    const QString& containerProperty() const { return mContainerProperty; }
    int64_t containerIndex() const { return mContainerIndex; }
    SpecifierKind specifierKind() const { return mKind; }
    bool hasContainer() const { return mKind != kSpecifierNone; }
    void clearContainer();

    void setNameContainer(const std::shared_ptr<QVASElement>& container, const QString& property);
    void setUIDContainer(const std::shared_ptr<QVASElement>& container, const QString& property);
    void setIndexContainer(const std::shared_ptr<QVASElement>& container, const QString& property, int64_t index);
    void setPropertyContainer(const std::shared_ptr<QVASElement>& container, const QString& property);

    // How a script addresses this element: {"container": the container's own specifier (absent
    // for the application), "key": the container property, and "name", "uniqueID" or "index"
    // by kind}; none without a container.
    // A subclass may answer otherwise only for an element whose container is gone or absent.
    virtual std::optional<QVariantMap> objectSpecifier() const;
    // The same, given what the container's objectSpecifier gives: elements listed together under
    // one container share it rather than each building it again.
    std::optional<QVariantMap> objectSpecifierIn(const std::optional<QVariantMap>& outer) const;

    virtual QString description() const;

    // Restarts the "Untitled N" counter (tests).
    static void ResetUntitledCounterForTesting();

private:
    void SetContainer(const std::shared_ptr<QVASElement>& container, const QString& property, SpecifierKind kind,
                      int64_t index);

    QString mUniqueID;
    QString mName;
    std::weak_ptr<QVASElement> mContainer;
    QString mContainerProperty;
    int64_t mContainerIndex = 0;
    SpecifierKind mKind = kSpecifierNone;
};
