// A compiled keyboard layout whose switches are heard of only when the test says so, as on X11,
// where the server's notice of a switch may still wait unread on the connection: until then the
// change count stays put, while reading the identifier (which reads the connection) finds the
// new layout. It counts how often the identifier is read, so tests can tell a reused table from a
// fresh look.
#pragma once

#include <memory>

#include "Platform/KeyboardLayout.h"

class UnheardKeyboardLayout final : public Platform::KeyboardLayout
{
public:
    static std::shared_ptr<UnheardKeyboardLayout> Compile(const QString& layout)
    {
        auto fixed = Platform::FixedKeyboardLayout::Compile(layout);
        if (!fixed)
            return nullptr;
        return std::shared_ptr<UnheardKeyboardLayout>(new UnheardKeyboardLayout(*fixed));
    }

    QString Identifier() override
    {
        ++mIdentifierReads;
        return mFixed->Identifier();
    }
    std::shared_ptr<xkb_keymap> Keymap() override { return mFixed->Keymap(); }
    uint32_t Group() override { return mFixed->Group(); }
    uint64_t ChangeCount() override { return mHeard; }

    // Switches without a word; Hear then counts it as a notice read would.
    bool SwitchUnheard(const QString& layout) { return mFixed->Select(layout).ok(); }
    void Hear() { ++mHeard; }
    int IdentifierReads() const { return mIdentifierReads; }

private:
    explicit UnheardKeyboardLayout(std::shared_ptr<Platform::FixedKeyboardLayout> fixed)
        : mFixed(std::move(fixed))
    {
    }
    std::shared_ptr<Platform::FixedKeyboardLayout> mFixed;
    uint64_t mHeard = 0;
    int mIdentifierReads = 0;
};
