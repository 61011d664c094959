// The workspace settings: recent files, per-view editor settings, window placement, file location.
#pragma once

#include "base/ini_file.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace lumvex {

// The recent-file list, most recent first, at most MaxCount entries.
class TRecentFiles {
public:
    static constexpr std::size_t MaxCount = 10;

    // Puts path at the top. A full list first loses its oldest entry, then an entry
    // equal to path (paths compared exactly) is removed, so re-adding a listed path to
    // a full list leaves nine entries.
    void Add(const std::string& path);
    const std::vector<std::string>& Items() const { return items_; }
    void Clear() { items_.clear(); }

private:
    std::vector<std::string> items_;
};

// The stored settings of one editor view. Defaults are the views' design values.
struct TViewSettings {
    bool ShowSpace = false;
    bool ShowTabTail = false;
    bool ShowTabHead = false;
    bool ShowCR = false;
    bool ShowLF = false;
    bool ShowCRLF = false;
    bool ShowLineWrap = false;
    bool UseTabs = false;
    bool AutoIndent = true;
    bool ShowWrapRuler = true;
    bool HighlightSelectedLine = true;
    bool CursorBoundToChars = false;
    bool CustomGutterPaint = false;
    int WrapMode = 0;  // 0 no wrap, 1 wrap to ruler, 2 wrap to window
    std::string FontName = "Consolas";
    int FontSize = 11;
    bool FontBold = false;
    bool FontItalic = false;
    bool FontStrikeOut = false;
    bool FontUnderline = false;

    bool operator==(const TViewSettings&) const = default;
};

// The section all workspace keys live in.
inline constexpr const char* kGlobalSection = "Global";

// Reads the recent list ("LastFile_0", "LastFile_1", ... up to the first missing or
// empty key, through TRecentFiles rules) and each view's keys, each key defaulting to
// the view's current value; the custom-gutter key defaults to false.
void LoadSettings(const IniFile& ini, TRecentFiles& recent, const std::array<std::string, 2>& viewNames,
                  std::array<TViewSettings, 2>& views);
// Writes the recent list, then an empty "LastFile_k" after its last entry (so keys
// left from a longer list are not read back), then each view's keys in their order.
void SaveSettings(IniFile& ini, const TRecentFiles& recent, const std::array<std::string, 2>& viewNames,
                  const std::array<TViewSettings, 2>& views);

// Placement of a window: normal geometry, state and the screen it was saved on.
struct TWindowPlacement {
    int X = 0, Y = 0, Width = 0, Height = 0;  // normal (not maximised) geometry
    bool Maximized = false;
    int ScreenWidth = 0, ScreenHeight = 0;    // available screen size when saved
    std::string Font;                         // the window font's description, may be empty

    bool operator==(const TWindowPlacement&) const = default;
    // "x,y,width,height,state,screenWidth,screenHeight,font" (state 0 normal, 2 maximised).
    std::string ToText() const;
    // Nothing when the text is malformed or the size is not positive.
    static std::optional<TWindowPlacement> FromText(const std::string& text);
    // The placement for the current available screen: scaled when the screen size
    // changed, shrunk to fit and moved so the window lies fully on it.
    TWindowPlacement AdaptedTo(int screenX, int screenY, int screenWidth, int screenHeight) const;
};

inline constexpr const char* kStateSection = "State";
inline constexpr const char* kMainFormKey = "MainForm";

// Where the settings file lives: envOverride when non-empty; else beside the
// executable (exeDir + "/" + baseName + ".ini") when exeDirWritable; else
// $XDG_CONFIG_HOME/lumvex/lumvex.ini, with ~/.config standing in for an unset
// XDG_CONFIG_HOME.
std::string SettingsFilePath(const std::string& envOverride, const std::string& exeDir,
                             const std::string& baseName, bool exeDirWritable,
                             const std::string& xdgConfigHome, const std::string& home);

}  // namespace lumvex
