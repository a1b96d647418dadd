// Qt key events become the system's key events: modifiers through the one mapping, special keys
// as their function-key characters, a modifier alone only as a change of flags.
#include <gtest/gtest.h>

#include <QTest>

#include "HIFramework/QVEvent.h"
#include "HIFramework/QVView.h"
#include "Utility/Keyboard/Modifiers.h"

namespace
{
constexpr uint64_t kKeystrokeFlags = kCocoaShift | kCocoaControl | kCocoaOption | kCocoaCommand;

struct Seen
{
    QVEventType type;
    QString characters;
    QString ignoring;
    uint64_t flags;
    uint16_t keyCode;
};

class KeyRecorder : public QVView
{
public:
    KeyRecorder() : QVView(QRectF(0, 0, 100, 100)) {}
    void keyDown(const QVKeyEvent& event) override { Record(event); }
    void keyUp(const QVKeyEvent& event) override { Record(event); }
    void flagsChanged(const QVKeyEvent& event) override { Record(event); }
    std::vector<Seen> seen;

    std::vector<Seen> OfType(QVEventType type) const
    {
        std::vector<Seen> result;
        for (const Seen& event : seen)
            if (event.type == type)
                result.push_back(event);
        return result;
    }

private:
    void Record(const QVKeyEvent& event)
    {
        seen.push_back({event.type(), event.characters(), event.charactersIgnoringModifiers(), event.modifierFlags(),
                        event.keyCode()});
    }
};

struct KeyCase
{
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    char16_t character;
    char16_t ignoring;
    uint64_t flags; // keystroke modifier flags of the key-down
    uint16_t keyCode;
    bool functionKey;
    const char* text = nullptr; // what the keyboard types, where the test tool would not know
};

const KeyCase kKeyCases[] = {
    {"a", Qt::Key_A, Qt::NoModifier, u'a', u'a', 0, 0, false},
    {"shift a", Qt::Key_A, Qt::ShiftModifier, u'A', u'A', kCocoaShift, 0, false, "A"},
    {"ctrl a is command a", Qt::Key_A, Qt::ControlModifier, u'a', u'a', kCocoaCommand, 0, false},
    {"alt x is option x", Qt::Key_X, Qt::AltModifier, u'x', u'x', kCocoaOption, 7, false},
    {"meta c is control c", Qt::Key_C, Qt::MetaModifier, u'c', u'c', kCocoaControl, 8, false},
    {"ctrl 1", Qt::Key_1, Qt::ControlModifier, u'1', u'1', kCocoaCommand, 18, false},
    {"up", Qt::Key_Up, Qt::NoModifier, 0xF700, 0xF700, 0, 126, true},
    {"down", Qt::Key_Down, Qt::NoModifier, 0xF701, 0xF701, 0, 125, true},
    {"left", Qt::Key_Left, Qt::NoModifier, 0xF702, 0xF702, 0, 123, true},
    {"right", Qt::Key_Right, Qt::NoModifier, 0xF703, 0xF703, 0, 124, true},
    {"shift right", Qt::Key_Right, Qt::ShiftModifier, 0xF703, 0xF703, kCocoaShift, 124, true},
    {"F1", Qt::Key_F1, Qt::NoModifier, 0xF704, 0xF704, 0, 122, true},
    {"F12", Qt::Key_F12, Qt::NoModifier, 0xF70F, 0xF70F, 0, 111, true},
    {"home", Qt::Key_Home, Qt::NoModifier, 0xF729, 0xF729, 0, 115, true},
    {"end", Qt::Key_End, Qt::NoModifier, 0xF72B, 0xF72B, 0, 119, true},
    {"page up", Qt::Key_PageUp, Qt::NoModifier, 0xF72C, 0xF72C, 0, 116, true},
    {"page down", Qt::Key_PageDown, Qt::NoModifier, 0xF72D, 0xF72D, 0, 121, true},
    {"forward delete", Qt::Key_Delete, Qt::NoModifier, 0xF728, 0xF728, 0, 117, true},
    {"backspace is delete", Qt::Key_Backspace, Qt::NoModifier, 127, 127, 0, 51, false},
    {"return", Qt::Key_Return, Qt::NoModifier, 13, 13, 0, 36, false},
    {"enter", Qt::Key_Enter, Qt::KeypadModifier, 3, 3, 0, 76, false},
    {"tab", Qt::Key_Tab, Qt::NoModifier, 9, 9, 0, 48, false},
    {"back tab", Qt::Key_Backtab, Qt::ShiftModifier, 25, 25, kCocoaShift, 48, false},
    {"escape", Qt::Key_Escape, Qt::NoModifier, 27, 27, 0, 53, false},
    {"space", Qt::Key_Space, Qt::NoModifier, 32, 32, 0, 49, false},
};
} // namespace

TEST(KeyEvents, EachKeyGivesItsCharacterCodeAndFlags)
{
    for (const KeyCase& c : kKeyCases)
    {
        SCOPED_TRACE(c.name);
        KeyRecorder view;
        if (c.text)
            QTest::sendKeyEvent(QTest::Click, &view, c.key, QString::fromLatin1(c.text), c.modifiers);
        else
            QTest::keyClick(&view, c.key, c.modifiers);
        const auto downs = view.OfType(QVEventType::KeyDown);
        const auto ups = view.OfType(QVEventType::KeyUp);
        ASSERT_EQ(downs.size(), 1u);
        ASSERT_EQ(ups.size(), 1u);
        EXPECT_EQ(downs[0].characters, QString(QChar(c.character)));
        EXPECT_EQ(downs[0].ignoring, QString(QChar(c.ignoring)));
        EXPECT_EQ(downs[0].flags & kKeystrokeFlags, c.flags);
        EXPECT_EQ(bool(downs[0].flags & kCocoaFunction), c.functionKey);
        EXPECT_EQ(downs[0].keyCode, c.keyCode);
        EXPECT_EQ(ups[0].characters, downs[0].characters);
        // Every modifier held for the key came and went as a change of flags only.
        const auto flagChanges = view.OfType(QVEventType::FlagsChanged);
        EXPECT_EQ(flagChanges.size(), 2 * size_t(std::popcount(uint64_t(c.flags))));
        if (!flagChanges.empty())
        {
            EXPECT_EQ(flagChanges.back().flags & kKeystrokeFlags, 0u);
        }
    }
}

TEST(KeyEvents, AModifierAloneIsOnlyAChangeOfFlags)
{
    const struct
    {
        Qt::Key key;
        uint64_t flag;
        uint16_t keyCode;
    } modifiers[] = {
        {Qt::Key_Shift, kCocoaShift, 56},
        {Qt::Key_Control, kCocoaCommand, 55},
        {Qt::Key_Alt, kCocoaOption, 58},
        {Qt::Key_Meta, kCocoaControl, 59},
    };
    for (const auto& modifier : modifiers)
    {
        KeyRecorder view;
        QTest::keyClick(&view, modifier.key);
        ASSERT_EQ(view.seen.size(), 2u) << "key " << modifier.key;
        EXPECT_EQ(view.seen[0].type, QVEventType::FlagsChanged);
        EXPECT_EQ(view.seen[0].flags & kKeystrokeFlags, modifier.flag);
        EXPECT_EQ(view.seen[0].keyCode, modifier.keyCode);
        EXPECT_EQ(view.seen[1].type, QVEventType::FlagsChanged);
        EXPECT_EQ(view.seen[1].flags & kKeystrokeFlags, 0u);
    }
}

TEST(KeyEvents, ARepeatIsAKeyDownWithoutKeyUpsBetween)
{
    KeyRecorder view;
    QKeyEvent first(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
    QKeyEvent releaseRepeat(QEvent::KeyRelease, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"), true);
    QKeyEvent pressRepeat(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"), true);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
    for (QKeyEvent* event : {&first, &releaseRepeat, &pressRepeat, &release})
        QCoreApplication::sendEvent(&view, event);
    ASSERT_EQ(view.seen.size(), 3u);
    EXPECT_EQ(view.seen[0].type, QVEventType::KeyDown);
    EXPECT_EQ(view.seen[1].type, QVEventType::KeyDown);
    EXPECT_EQ(view.seen[2].type, QVEventType::KeyUp);
}
