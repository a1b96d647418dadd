#include "Platform/KeyboardLayout.h"

#include <QFile>
#include <QXmlStreamReader>

#include <array>

#include <QStringList>

#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon.h>

#include "Platform/Platform.h"

namespace Platform
{

namespace
{

// Virtual key code → evdev code, for the keys a PC keyboard has. Where the keyboards differ the
// key in the same place wins: Help is Insert, Clear is Num Lock, the contextual-menu key is
// Menu. The modifier keys follow the one modifier mapping instead: Command is the Control key
// (it makes the shortcuts here), Control the Super (logo) key, Option Alt.
constexpr std::pair<uint8_t, uint16_t> kVirtualToEvdev[] = {
    {0, KEY_A},           {1, KEY_S},          {2, KEY_D},           {3, KEY_F},
    {4, KEY_H},           {5, KEY_G},          {6, KEY_Z},           {7, KEY_X},
    {8, KEY_C},           {9, KEY_V},          {10, KEY_102ND},      {11, KEY_B},
    {12, KEY_Q},          {13, KEY_W},         {14, KEY_E},          {15, KEY_R},
    {16, KEY_Y},          {17, KEY_T},         {18, KEY_1},          {19, KEY_2},
    {20, KEY_3},          {21, KEY_4},         {22, KEY_6},          {23, KEY_5},
    {24, KEY_EQUAL},      {25, KEY_9},         {26, KEY_7},          {27, KEY_MINUS},
    {28, KEY_8},          {29, KEY_0},         {30, KEY_RIGHTBRACE}, {31, KEY_O},
    {32, KEY_U},          {33, KEY_LEFTBRACE}, {34, KEY_I},          {35, KEY_P},
    {36, KEY_ENTER},      {37, KEY_L},         {38, KEY_J},          {39, KEY_APOSTROPHE},
    {40, KEY_K},          {41, KEY_SEMICOLON}, {42, KEY_BACKSLASH},  {43, KEY_COMMA},
    {44, KEY_SLASH},      {45, KEY_N},         {46, KEY_M},          {47, KEY_DOT},
    {48, KEY_TAB},        {49, KEY_SPACE},     {50, KEY_GRAVE},      {51, KEY_BACKSPACE},
    {53, KEY_ESC},        {54, KEY_RIGHTCTRL}, {55, KEY_LEFTCTRL},   {56, KEY_LEFTSHIFT},
    {57, KEY_CAPSLOCK},   {58, KEY_LEFTALT},   {59, KEY_LEFTMETA},   {60, KEY_RIGHTSHIFT},
    {61, KEY_RIGHTALT},   {62, KEY_RIGHTMETA}, {64, KEY_F17},        {65, KEY_KPDOT},
    {67, KEY_KPASTERISK}, {69, KEY_KPPLUS},    {71, KEY_NUMLOCK},    {72, KEY_VOLUMEUP},
    {73, KEY_VOLUMEDOWN}, {74, KEY_MUTE},      {75, KEY_KPSLASH},    {76, KEY_KPENTER},
    {78, KEY_KPMINUS},    {79, KEY_F18},       {80, KEY_F19},        {81, KEY_KPEQUAL},
    {82, KEY_KP0},        {83, KEY_KP1},       {84, KEY_KP2},        {85, KEY_KP3},
    {86, KEY_KP4},        {87, KEY_KP5},       {88, KEY_KP6},        {89, KEY_KP7},
    {90, KEY_F20},        {91, KEY_KP8},       {92, KEY_KP9},        {93, KEY_YEN},
    {94, KEY_RO},         {95, KEY_KPJPCOMMA}, {96, KEY_F5},         {97, KEY_F6},
    {98, KEY_F7},         {99, KEY_F3},        {100, KEY_F8},        {101, KEY_F9},
    {102, KEY_HANJA},     {103, KEY_F11},      {104, KEY_HANGEUL},   {105, KEY_F13},
    {106, KEY_F16},       {107, KEY_F14},      {109, KEY_F10},       {110, KEY_COMPOSE},
    {111, KEY_F12},       {113, KEY_F15},      {114, KEY_INSERT},    {115, KEY_HOME},
    {116, KEY_PAGEUP},    {117, KEY_DELETE},   {118, KEY_F4},        {119, KEY_END},
    {120, KEY_F2},        {121, KEY_PAGEDOWN}, {122, KEY_F1},        {123, KEY_LEFT},
    {124, KEY_RIGHT},     {125, KEY_DOWN},     {126, KEY_UP},
};

struct Tables
{
    std::array<uint16_t, 256> toEvdev{};
    std::array<uint16_t, 1024> toVirtual{};
    Tables()
    {
        toVirtual.fill(0x7FFF);
        for (const auto& [virtualKey, evdev] : kVirtualToEvdev)
        {
            toEvdev[virtualKey] = evdev;
            toVirtual[evdev] = virtualKey;
        }
    }
};

const Tables& KeyTables()
{
    static const Tables tables;
    return tables;
}

class NoKeyboardLayout final : public KeyboardLayout
{
public:
    QString Identifier() override { return QString(); }
    std::shared_ptr<xkb_keymap> Keymap() override { return nullptr; }
};

std::shared_ptr<KeyboardLayout>& InstalledKeyboardLayout()
{
    static std::shared_ptr<KeyboardLayout> layout = std::make_shared<NoKeyboardLayout>();
    return layout;
}

} // namespace

uint32_t VirtualKeyToEvdev(uint32_t virtualKeyCode)
{
    return virtualKeyCode < 256 ? KeyTables().toEvdev[virtualKeyCode] : 0;
}

uint32_t EvdevToVirtualKey(uint32_t evdevCode)
{
    return evdevCode < 1024 ? KeyTables().toVirtual[evdevCode] : 0x7FFF;
}

xkb_context* SharedXkbContext()
{
    // Kept for the life of the process: keymaps made from it outlive any owner.
    static xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    return context;
}

std::shared_ptr<xkb_keymap> AdoptKeymap(xkb_keymap* keymap)
{
    return keymap ? std::shared_ptr<xkb_keymap>(keymap, xkb_keymap_unref) : nullptr;
}

void KeyboardLayout::Get(QString* name, QString* identifier)
{
    KeyboardLayout& current = Current();
    const QString id = current.Identifier();
    QString found;
    const std::vector<KeyboardLayoutEntry> layouts = current.Layouts();
    if (current.Group() < layouts.size())
        found = layouts[current.Group()].name;
    if (found.isEmpty())
        for (const KeyboardLayoutEntry& entry : layouts)
            if (entry.layoutID == id)
                found = entry.name;
    if (name)
    {
        if (found.isEmpty())
            Log("display", QStringLiteral("Current Keyboard Layout Name Unknown"));
        *name = found.isEmpty() ? QStringLiteral("Unknown") : found;
    }
    if (identifier)
    {
        if (id.isEmpty())
            Log("display", QStringLiteral("Current Keyboard Layout Ident Unknown"));
        *identifier = id;
    }
}

std::vector<KeyboardLayoutEntry> KeyboardLayout::List(bool includeAllInstalled)
{
    std::vector<KeyboardLayoutEntry> result;
    for (KeyboardLayoutEntry& entry : includeAllInstalled ? InstalledLayouts() : Current().Layouts())
        if (!entry.name.isEmpty() && !entry.layoutID.isEmpty())
            result.push_back(std::move(entry));
    return result;
}

std::vector<KeyboardLayoutEntry> KeyboardLayout::InstalledLayouts(const QString& rulesFile)
{
    QFile file(rulesFile);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaximumRulesFileSize)
        return {};
    return LayoutsInRules(file.read(kMaximumRulesFileSize));
}

std::vector<KeyboardLayoutEntry> KeyboardLayout::LayoutsInRules(const QByteArray& data)
{
    if (data.size() > kMaximumRulesFileSize)
        return {};
    // <layoutList><layout><configItem><name/><description/></configItem>
    //   <variantList><variant><configItem>…</configItem></variant></variantList></layout></layoutList>
    std::vector<KeyboardLayoutEntry> result;
    QXmlStreamReader xml(data);
    QStringList path;
    QString layoutName;
    QString itemName;
    QString itemDescription;
    while (!xml.atEnd())
    {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement)
        {
            path.append(xml.name().toString());
            if (path.size() > 64)
                return {};
            if (xml.name() == u"configItem")
                itemName.clear(), itemDescription.clear();
            else if (path.size() >= 2 && path.at(path.size() - 2) == u"configItem" &&
                     (xml.name() == u"name" || xml.name() == u"description"))
            {
                const QString text = xml.readElementText().trimmed();
                (xml.name() == u"name" ? itemName : itemDescription) = text;
                path.removeLast();
            }
        }
        else if (token == QXmlStreamReader::EndElement)
        {
            const bool inLayout = path.size() >= 3 && path.at(path.size() - 2) == u"layout" &&
                                  path.at(path.size() - 3) == u"layoutList";
            const bool inVariant = path.size() >= 3 && path.at(path.size() - 2) == u"variant" &&
                                   path.at(path.size() - 3) == u"variantList";
            if (xml.name() == u"configItem" && inLayout)
            {
                layoutName = itemName;
                if (!itemName.isEmpty())
                    result.push_back({itemDescription, itemName});
            }
            else if (xml.name() == u"configItem" && inVariant && !layoutName.isEmpty() && !itemName.isEmpty())
                result.push_back({itemDescription, layoutName + u'(' + itemName + u')'});
            if (!path.isEmpty())
                path.removeLast();
        }
    }
    if (xml.hasError())
        return {};
    return result;
}

KeyboardLayout& KeyboardLayout::Current()
{
    return *InstalledKeyboardLayout();
}

void KeyboardLayout::Install(std::shared_ptr<KeyboardLayout> layout)
{
    InstalledKeyboardLayout() = layout ? std::move(layout) : std::make_shared<NoKeyboardLayout>();
}

QVResult<std::shared_ptr<FixedKeyboardLayout>> FixedKeyboardLayout::Compile(const QString& layout,
                                                                            const QString& variant)
{
    std::shared_ptr<FixedKeyboardLayout> fixed(new FixedKeyboardLayout());
    if (auto selected = fixed->Select(layout, variant); !selected)
        return QVFailure(selected.error());
    return fixed;
}

QVResult<void> FixedKeyboardLayout::Select(const QString& layout, const QString& variant)
{
    if (!SharedXkbContext())
        return QVFailure(QStringLiteral("The keyboard data could not be read"));
    const QByteArray layoutName = layout.toUtf8();
    const QByteArray variantName = variant.toUtf8();
    const xkb_rule_names names{"evdev", "pc105", layoutName.constData(), variantName.constData(), nullptr};
    auto keymap =
        AdoptKeymap(xkb_keymap_new_from_names(SharedXkbContext(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap)
        return QVFailure(QStringLiteral("The keyboard layout \"%1\" could not be compiled").arg(layout));
    mKeymap = std::move(keymap);
    mIdentifier = variant.isEmpty() ? layout : QStringLiteral("%1(%2)").arg(layout, variant);
    mLayouts = layout;
    mVariants = variant;
    mGroup = 0;
    ++mChanges;
    return {};
}

QString FixedKeyboardLayout::Identifier()
{
    return mGroup == 0 ? mIdentifier : QStringLiteral("%1:%2").arg(mIdentifier).arg(mGroup);
}

std::vector<KeyboardLayoutEntry> FixedKeyboardLayout::Layouts()
{
    return LayoutEntries(mKeymap.get(), mLayouts, mVariants);
}

int32_t FixedKeyboardLayout::SelectLayoutAt(uint32_t index)
{
    if (!mKeymap || index >= xkb_keymap_num_layouts(mKeymap.get()))
        return kSelectFailed;
    mGroup = index;
    ++mChanges;
    return 0;
}

std::vector<KeyboardLayoutEntry> LayoutEntries(xkb_keymap* keymap, const QString& layouts, const QString& variants)
{
    std::vector<KeyboardLayoutEntry> entries;
    if (!keymap)
        return entries;
    const QStringList layoutNames = layouts.split(QLatin1Char(','));
    const QStringList variantNames = variants.split(QLatin1Char(','));
    const xkb_layout_index_t count = xkb_keymap_num_layouts(keymap);
    for (xkb_layout_index_t index = 0; index < count; ++index)
    {
        QString identifier = index < xkb_layout_index_t(layoutNames.size()) ? layoutNames.at(index).trimmed() : QString();
        const QString variant =
            index < xkb_layout_index_t(variantNames.size()) ? variantNames.at(index).trimmed() : QString();
        if (identifier.isEmpty())
            identifier = QStringLiteral("group%1").arg(index + 1);
        if (!variant.isEmpty())
            identifier += QStringLiteral("(%1)").arg(variant);
        const char* name = xkb_keymap_layout_get_name(keymap, index);
        entries.push_back({name && *name ? QString::fromUtf8(name) : identifier, identifier});
    }
    return entries;
}

int32_t KeyboardLayout::Set(const std::optional<QString>& layoutID)
{
    if (!layoutID)
    {
        QV_PLATFORM_EXPECT(layoutID);
        return kNoSuchLayout;
    }
    KeyboardLayout& layout = Current();
    const std::vector<KeyboardLayoutEntry> entries = layout.Layouts();
    for (size_t index = 0; index < entries.size(); ++index)
    {
        if (entries[index].layoutID != *layoutID)
            continue;
        int32_t status = layout.SelectLayoutAt(uint32_t(index));
        if (status != 0)
        {
            // Every layout of the keymap is enabled already; a second try is all there is.
            Log("display", QStringLiteral("Failed to select keyboard layout %1 error %2, trying to enable it first")
                               .arg(*layoutID)
                               .arg(status));
            status = layout.SelectLayoutAt(uint32_t(index));
            if (status != 0)
                Log("display",
                    QStringLiteral("Failed to select keyboard layout %1 error %2").arg(*layoutID).arg(status));
        }
        return status;
    }
    return kNoSuchLayout;
}

QVResult<void> KeyboardLayout::SetForAction(const std::optional<QString>& layoutID)
{
    if (!layoutID || layoutID->isEmpty())
        return QVFailure(QStringLiteral("Failed to select keyboard layout, layout not configured"));
    const int32_t status = Set(layoutID);
    if (status != 0)
        return QVFailure(QStringLiteral("Failed to select keyboard layout %1 error %2").arg(*layoutID).arg(status));
    return {};
}

} // namespace Platform
