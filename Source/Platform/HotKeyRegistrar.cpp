#include "Platform/HotKeyRegistrar.h"

#include "Platform/Desktop.h"
#include "Platform/Platform.h"
#include "Platform/X11/X11Desktop.h"
#include "Platform/X11/X11HotKeyRegistrar.h"

namespace Platform
{

namespace
{

class NoHotKeyRegistrar final : public HotKeyRegistrar
{
public:
    QVResult<void> Register(uint32_t, uint32_t, uint32_t) override
    {
        const QString message = QStringLiteral("Hot keys are not available on this system");
        if (!mReported)
            Log("always", message);
        mReported = true;
        return QVFailure(message);
    }
    void Unregister(uint32_t) override {}
    bool IsAvailable() const override { return false; }

private:
    bool mReported = false;
};

std::shared_ptr<HotKeyRegistrar>& InstalledHotKeyRegistrar()
{
    static std::shared_ptr<HotKeyRegistrar> registrar = std::make_shared<NoHotKeyRegistrar>();
    return registrar;
}

} // namespace

void HotKeyRegistrar::SetHandlers(HotKeyHandler hotKey, OtherInputHandler otherInput)
{
    mHotKeyHandler = std::move(hotKey);
    mOtherInputHandler = std::move(otherInput);
}

void HotKeyRegistrar::SetReservedHandler(HotKeyHandler handler)
{
    mReservedHandler = std::move(handler);
}

void HotKeyRegistrar::ReportHotKey(uint32_t identifier, bool pressed)
{
    if (identifier >= kReservedIdentifiers)
    {
        if (mReservedHandler)
            mReservedHandler(identifier, pressed);
        return;
    }
    if (mHotKeyHandler)
        mHotKeyHandler(identifier, pressed);
}

void HotKeyRegistrar::ReportOtherInput()
{
    if (mOtherInputHandler)
        mOtherInputHandler();
}

HotKeyRegistrar& HotKeyRegistrar::Current()
{
    return *InstalledHotKeyRegistrar();
}

std::shared_ptr<HotKeyRegistrar> HotKeyRegistrar::CurrentShared()
{
    return InstalledHotKeyRegistrar();
}

void HotKeyRegistrar::Install(std::shared_ptr<HotKeyRegistrar> registrar)
{
    InstalledHotKeyRegistrar() = registrar ? std::move(registrar) : std::make_shared<NoHotKeyRegistrar>();
}

QVResult<std::unique_ptr<KeyboardGrab>> HotKeyRegistrar::GrabKeyboard(GrabbedKeyHandler)
{
    return QVFailure(QStringLiteral("Keyboard grabs are not available on this system"));
}

// The simulated grab: it lives as long as the handler it holds.
class SimulatedHotKeyRegistrar::Grab final : public KeyboardGrab
{
public:
    Grab(SimulatedHotKeyRegistrar& owner, std::shared_ptr<GrabbedKeyHandler> handler)
        : mOwner(owner), mHandler(std::move(handler))
    {
    }
    ~Grab() override
    {
        if (mOwner.mGrabHandler == mHandler)
            mOwner.mGrabHandler.reset();
    }

private:
    SimulatedHotKeyRegistrar& mOwner;
    std::shared_ptr<GrabbedKeyHandler> mHandler;
};

QVResult<std::unique_ptr<KeyboardGrab>> SimulatedHotKeyRegistrar::GrabKeyboard(GrabbedKeyHandler handler)
{
    if (mRefuseGrabs || mGrabHandler)
        return QVFailure(QStringLiteral("The keyboard is held by another program"));
    mGrabHandler = std::make_shared<GrabbedKeyHandler>(std::move(handler));
    return std::unique_ptr<KeyboardGrab>(std::make_unique<Grab>(*this, mGrabHandler));
}

bool SimulatedHotKeyRegistrar::SendGrabbedKey(const GrabbedKey& key)
{
    // The handler may end the grab: keep it alive through the call.
    const std::shared_ptr<GrabbedKeyHandler> handler = mGrabHandler;
    if (!handler)
        return false;
    (*handler)(key);
    return true;
}

std::shared_ptr<HotKeyRegistrar> HotKeyRegistrar::CreateFor(XDesktop& desktop)
{
    if (auto* x11 = dynamic_cast<X11Desktop*>(&desktop))
    {
        auto opened = X11HotKeyRegistrar::Open(x11->DisplayName());
        if (opened)
            return *opened;
    }
    if (desktop.Name() == QLatin1String("simulated"))
        return std::make_shared<SimulatedHotKeyRegistrar>();
    return std::make_shared<NoHotKeyRegistrar>();
}

QVResult<void> SimulatedHotKeyRegistrar::Register(uint32_t identifier, uint32_t modifiers, uint32_t keyCode)
{
    if (mRefused.count({modifiers, keyCode}))
        return QVFailure(QStringLiteral("The hot key is held by another program"));
    mRegistered[identifier] = {modifiers, keyCode};
    return {};
}

void SimulatedHotKeyRegistrar::Unregister(uint32_t identifier)
{
    mRegistered.erase(identifier);
}

void SimulatedHotKeyRegistrar::Refuse(uint32_t modifiers, uint32_t keyCode)
{
    mRefused[{modifiers, keyCode}] = true;
}

bool SimulatedHotKeyRegistrar::IsRegistered(uint32_t modifiers, uint32_t keyCode) const
{
    for (const auto& [identifier, keystroke] : mRegistered)
        if (keystroke == std::make_pair(modifiers, keyCode))
            return true;
    return false;
}

bool SimulatedHotKeyRegistrar::Press(uint32_t modifiers, uint32_t keyCode)
{
    return Report(modifiers, keyCode, true);
}

bool SimulatedHotKeyRegistrar::Release(uint32_t modifiers, uint32_t keyCode)
{
    return Report(modifiers, keyCode, false);
}

bool SimulatedHotKeyRegistrar::Report(uint32_t modifiers, uint32_t keyCode, bool pressed)
{
    for (const auto& [identifier, keystroke] : mRegistered)
        if (keystroke == std::make_pair(modifiers, keyCode))
        {
            ReportHotKey(identifier, pressed);
            return true;
        }
    return false;
}

} // namespace Platform
