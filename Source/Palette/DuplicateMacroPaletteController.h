// The conflict palette: the macros one trigger event matched, sorted by name, each chosen by the
// highlighted letter of its name, its position number, a click, or Escape to close. Its keys are
// temporary system-wide grabs (DuplicateMacroPaletteHotKey); a letter shared by several names
// narrows the palette to them. Only one exists at a time: a new one closes the old, and a
// reload of the macros closes it at once. The panel never takes the keyboard (there is no
// Touch Bar to show its buttons on). Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QHash>

#include "MFramework/MacroDeactivator.h"
#include "MFramework/ThemedPaletteInfo.h"
#include "Palette/DuplicateMacroPaletteHotKey.h"
#include "Palette/ThemedPaletteWindowController.h"
#include "Platform/QVResult.h"

class MMacro;

class DuplicateMacroPaletteController : public ThemedPaletteWindowController,
                                        public DuplicateMacroPaletteHotKey::Receiver
{
    Q_OBJECT
public:
    // Shows the macros (at least one) and returns the palette's number. The first form follows
    // the Conflict palette settings, live edits included.
    static QVResult<uint32_t> Display(const std::vector<MMacro*>& macros, const QString& title);
    static QVResult<uint32_t> Display(const std::vector<MMacro*>& macros, const QString& title,
                                      bool includeTouchBar, const ThemedPaletteInfo& theme,
                                      bool followConflictTheme);
    // Whether `number` is the palette shown last and it is visible.
    static bool IsOpen(uint32_t number);
    // Closes the palette `number` with its fade, when it is the one shown last.
    static void Close(uint32_t number);
    // Closes any conflict palette at once (a reload of the macros).
    static void CloseAnyNow();
    static DuplicateMacroPaletteController* Current();

    DuplicateMacroPaletteController();
    ~DuplicateMacroPaletteController() override;

    void SetupWithMacros(const std::vector<MMacro*>& macros, const QString& title, const ThemedPaletteInfo& theme,
                         bool followConflictTheme);
    void ResetupWithMacros(const std::vector<MMacro*>& macros);
    void FireMacroWithEventCode(uint8_t code);
    void CloseWindowNow();

    const std::vector<MMacro*>& Macros() const { return i_macros; }
    const std::optional<QString>& titlePrefix() const { return i_titlePrefix; }
    const std::optional<QHash<QString, uint32_t>>& titleEventcodes() const { return i_titleEventcodes; }
    const DuplicateMacroPaletteHotKey* HotKeys() const { return i_hotKeyHandler.get(); }
    // A macro's name as the palette shows and keys it: without its sort prefix.
    static QString NameOf(const MMacro& macro);

    // The palette's hooks.
    void UpdateMacroItemList(std::vector<MacroPaletteItem>& items) override;
    int64_t highlightLetterForName(const QString& name) override;
    void SetWindowPositionFromPref() override;
    void SaveWindowPositionToPref() override;
    std::optional<bool> ForceKey() const override { return false; }
    void ActionWasPerformed(ThemedPaletteController* content) override;
    std::optional<bool> GotKeyDown(const QKeyEvent& event) override;

    // The keys' answers.
    void HotKeyChoseCode(uint8_t code) override;
    void HotKeyChosePosition(int position) override;
    void HotKeyEscape() override;

protected:
    void windowWillClose() override;

private:
    class Deactivation;
    void MakeHotKeys(size_t prefixLimit);
    void ListenForDeactivation();
    void StopListening();
    void DiscardHotKeys();
    void ThemeEditorChanged(const std::optional<QVariantMap>& userInfo);

    std::vector<MMacro*> i_macros;
    // The order the caller gave; the keys are chosen in it.
    std::vector<MMacro*> mGivenMacros;
    std::unique_ptr<DuplicateMacroPaletteHotKey> i_hotKeyHandler;
    std::optional<QString> i_titlePrefix;
    std::optional<QHash<QString, uint32_t>> i_titleEventcodes;
    std::shared_ptr<Deactivation> mDeactivation;
    uint64_t mListenLater = 0;
    double mEchoWaited = 0;
    bool mObservingTheme = false;
};
