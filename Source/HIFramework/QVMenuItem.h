// A menu item: a QAction with the action selector, a weak target (null: the responder chain),
// a tag, a represented object, an on/off/mixed state, a key equivalent and a submenu. Choosing
// it sends its action through SendAction. Main thread only.
#pragma once

#include <cstdint>
#include <optional>

#include <QAction>
#include <QByteArray>
#include <QPointer>
#include <QVariant>

#include "Utility/Images/QVImage.h"

class QVMenu;

class QVMenuItem : public QAction
{
    Q_OBJECT
public:
    enum State : int
    {
        MixedState = -1,
        OffState = 0,
        OnState = 1,
    };

    explicit QVMenuItem(const QString& title = QString(), const QByteArray& action = QByteArray(),
                        const QString& keyEquivalent = QString(), QObject* parent = nullptr);
    ~QVMenuItem() override;
    static QVMenuItem* separatorItem(QObject* parent = nullptr);

    // A title that shows `text` as it is: a lone "&" would otherwise mark the next letter as a
    // mnemonic and not show itself. Every title made of names users give goes through it.
    static QString LiteralTitle(const QString& text);
    // A title as shown and read aloud: "&&" is one "&", a lone "&" marks the next character.
    static QString TitleWithoutMnemonics(const QString& title);

    QString title() const { return text(); }
    void setTitle(const QString& title) { setText(title); }

    QByteArray action() const { return mAction; }
    void setAction(const QByteArray& selector) { mAction = selector; }
    QObject* target() const { return mTarget; }
    void setTarget(QObject* target) { mTarget = target; }
    int64_t tag() const { return mTag; }
    void setTag(int64_t tag) { mTag = tag; }
    QVariant representedObject() const { return mRepresentedObject; }
    void setRepresentedObject(const QVariant& object) { mRepresentedObject = object; }

    int state() const { return mState; }
    void setState(int state);
    // The image shown for each state (none: nothing shown in that state).
    const std::optional<QVImage>& onStateImage() const { return mOnStateImage; }
    void setOnStateImage(const std::optional<QVImage>& image);
    const std::optional<QVImage>& offStateImage() const { return mOffStateImage; }
    void setOffStateImage(const std::optional<QVImage>& image);
    const std::optional<QVImage>& mixedStateImage() const { return mMixedStateImage; }
    void setMixedStateImage(const std::optional<QVImage>& image);
    // The state image in force now.
    const std::optional<QVImage>& currentStateImage() const;

    // The character that chooses the item with its modifiers (Cocoa flags; command by default).
    // An upper-case letter implies shift.
    QString keyEquivalent() const { return mKeyEquivalent; }
    virtual void setKeyEquivalent(const QString& key);
    uint64_t keyEquivalentModifierMask() const { return mKeyModifiers; }
    virtual void setKeyEquivalentModifierMask(uint64_t flags);

    // An alternate takes the place of the primary item before it while exactly the modifiers
    // of its key-equivalent mask are held; the menu swaps them as the modifiers change.
    bool isAlternate() const { return mAlternate; }
    void setAlternate(bool alternate);

    // How far the item stands in from the menu's other items, in steps (0 to 15).
    static constexpr int kMaximumIndentationLevel = 15;
    int indentationLevel() const { return mIndentationLevel; }
    void setIndentationLevel(int level);

    QVMenu* submenu() const;
    void setSubmenu(QVMenu* menu);
    bool hasSubmenu() const { return submenu() != nullptr; }

    // The menu the item is in, if any.
    QVMenu* menu() const;

private:
    void UpdateShortcut();
    void UpdateStateImage();
    void Choose();

    QByteArray mAction;
    QPointer<QObject> mTarget;
    int64_t mTag = 0;
    QVariant mRepresentedObject;
    int mState = OffState;
    std::optional<QVImage> mOnStateImage;
    std::optional<QVImage> mOffStateImage;
    std::optional<QVImage> mMixedStateImage;
    bool mHasStateImages = false;
    QString mKeyEquivalent;
    uint64_t mKeyModifiers;
    bool mAlternate = false;
    int mIndentationLevel = 0;
};
