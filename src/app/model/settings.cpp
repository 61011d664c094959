// The workspace settings: recent-file rules, key names and order, placement text and adaptation.
#include "app/model/settings.h"

#include <algorithm>
#include <climits>
#include <sstream>

namespace lumvex {

void TRecentFiles::Add(const std::string& path) {
    // Cutting to MaxCount - 1 entries before the insert keeps the list at MaxCount at most. A new
    // path on a full list of ten drops the tenth, then becomes the first of ten again.
    if (items_.size() >= MaxCount) items_.erase(items_.begin() + (MaxCount - 1), items_.end());
    // std::erase removes every entry equal to path, not only the first, so duplicates collapse to
    // the one new top entry.
    std::erase(items_, path);
    items_.insert(items_.begin(), path);
}

namespace {

// Keys are numbered from 0, matching the vector index. Load and save both build their keys here.
std::string LastFileKey(std::size_t n) { return "LastFile_" + std::to_string(n); }

// Visits every per-view key with its member, in the order the file stores them.
template <typename V, typename F>
void ForEachViewKey(V& v, F&& f) {
    // Templated on V, so LoadSettings passes its live view and SaveSettings a copy through the
    // same list. A key added here is then read and written under one name. Each member's type
    // (bool, int, std::string) picks the ini call in the callers' lambdas.
    f(".Show.Space", v.ShowSpace);
    f(".Show.TabTail", v.ShowTabTail);
    f(".Show.TabHead", v.ShowTabHead);
    f(".Show.CR", v.ShowCR);
    f(".Show.LF", v.ShowLF);
    f(".Show.CRLF", v.ShowCRLF);
    f(".Show.LineWrap", v.ShowLineWrap);
    f(".UseTabs", v.UseTabs);
    f(".AutoIndent", v.AutoIndent);
    f(".ShowWrapRuler", v.ShowWrapRuler);
    f(".HighlightSelectedLine", v.HighlightSelectedLine);
    f(".CursorBoundToChars", v.CursorBoundToChars);
    f(".WrapMode", v.WrapMode);
    f(".FontName", v.FontName);
    f(".FontSize", v.FontSize);
    f(".FontBold", v.FontBold);
    f(".FontItalic", v.FontItalic);
    f(".FontStrikeOut", v.FontStrikeOut);
    f(".FontUnderline", v.FontUnderline);
    f(".CustomGutterPaint", v.CustomGutterPaint);
}

}  // namespace

void LoadSettings(const IniFile& ini, TRecentFiles& recent, const std::array<std::string, 2>& viewNames,
                  std::array<TViewSettings, 2>& views) {
    std::vector<std::string> read;
    // A missing key reads as the default "", so a gap and an empty value both end the list. The
    // values are collected first so they can be added from the oldest.
    for (std::size_t n = 0;; ++n) {
        std::string path = ini.ReadString(kGlobalSection, LastFileKey(n), "");
        if (path.empty()) break;
        read.push_back(std::move(path));
    }
    // The file lists the most recent first; adding from the oldest keeps that order,
    // and the list rules drop entries beyond the tenth.
    for (auto it = read.rbegin(); it != read.rend(); ++it) recent.Add(*it);

    for (std::size_t i = 0; i < 2; ++i) {
        TViewSettings& v = views[i];
        // Reset before the read, so this key's default is false whatever the view held. Every
        // other key defaults to the view's current value.
        v.CustomGutterPaint = false;
        const std::string& name = viewNames[i];
        // The generic lambda is instantiated once per member type, and if constexpr selects
        // ReadBool, ReadInteger or ReadString. The key is the view name plus the suffix, so a view
        // named "E" reads "E.FontSize".
        ForEachViewKey(v, [&](const char* suffix, auto& member) {
            const std::string key = name + suffix;
            using T = std::decay_t<decltype(member)>;
            if constexpr (std::is_same_v<T, bool>)
                member = ini.ReadBool(kGlobalSection, key, member);
            else if constexpr (std::is_same_v<T, int>) {
                // A value beyond int counts as absent, like any other non-integer.
                const long long v = ini.ReadInteger(kGlobalSection, key, member);
                if (v >= INT_MIN && v <= INT_MAX) member = static_cast<int>(v);
            } else
                member = ini.ReadString(kGlobalSection, key, member);
        });
    }
}

void SaveSettings(IniFile& ini, const TRecentFiles& recent, const std::array<std::string, 2>& viewNames,
                  const std::array<TViewSettings, 2>& views) {
    const auto& items = recent.Items();
    for (std::size_t n = 0; n < items.size(); ++n) ini.WriteString(kGlobalSection, LastFileKey(n), items[n]);
    // An empty key ends the list for the reader; older keys beyond it are stale.
    ini.WriteString(kGlobalSection, LastFileKey(items.size()), "");
    for (std::size_t i = 0; i < 2; ++i) {
        // Copied because ForEachViewKey hands the visitor non-const references; the lambda below
        // only reads from them.
        TViewSettings v = views[i];
        const std::string& name = viewNames[i];
        ForEachViewKey(v, [&](const char* suffix, auto& member) {
            const std::string key = name + suffix;
            using T = std::decay_t<decltype(member)>;
            if constexpr (std::is_same_v<T, bool>)
                ini.WriteBool(kGlobalSection, key, member);
            else if constexpr (std::is_same_v<T, int>)
                ini.WriteInteger(kGlobalSection, key, member);
            else
                ini.WriteString(kGlobalSection, key, member);
        });
    }
}

std::string TWindowPlacement::ToText() const {
    std::ostringstream s;
    // The font goes last because it may itself hold commas. FromText takes everything after the
    // seventh comma as the font, so "1,2,3,4,0,5,6,Mono,10" keeps "Mono,10".
    s << X << ',' << Y << ',' << Width << ',' << Height << ',' << (Maximized ? 2 : 0) << ','
      << ScreenWidth << ',' << ScreenHeight << ',' << Font;
    return s.str();
}

std::optional<TWindowPlacement> TWindowPlacement::FromText(const std::string& text) {
    TWindowPlacement p;
    // The null slot is the state field, which sets Maximized instead of an int. Any state other
    // than 2 reads as normal.
    int* ints[] = {&p.X, &p.Y, &p.Width, &p.Height, nullptr, &p.ScreenWidth, &p.ScreenHeight};
    std::size_t pos = 0;
    // Each of the seven numeric fields must be followed by a comma. Text with fewer than seven
    // commas gives nothing, even when the font is empty.
    for (int k = 0; k < 7; ++k) {
        std::size_t comma = text.find(',', pos);
        if (comma == std::string::npos) return std::nullopt;
        std::string field = text.substr(pos, comma - pos);
        pos = comma + 1;
        int value = 0;
        try {
            std::size_t used = 0;
            // stoi throws on no digits or out-of-int range, and the used check rejects trailing
            // text such as "12px". Leading whitespace is accepted by stoi.
            value = std::stoi(field, &used);
            if (used != field.size()) return std::nullopt;
        } catch (...) {
            return std::nullopt;
        }
        if (ints[k]) *ints[k] = value;
        else p.Maximized = value == 2;
    }
    p.Font = text.substr(pos);
    // Only the size is checked; X and Y may be negative.
    if (p.Width <= 0 || p.Height <= 0) return std::nullopt;
    return p;
}

TWindowPlacement TWindowPlacement::AdaptedTo(int sx, int sy, int sw, int sh) const {
    TWindowPlacement p = *this;
    // Without a usable current screen the placement is returned unchanged, not clamped.
    if (sw <= 0 || sh <= 0) return p;
    // Scaling runs only when the saved screen size is known and differs. For example, saved on
    // 1920x1080 with X 960 and Width 960, then adapted to 1280x720 at (0,0), gives X 640 and Width
    // 640. An unknown saved size skips scaling but is still clamped.
    if (ScreenWidth > 0 && ScreenHeight > 0 && (ScreenWidth != sw || ScreenHeight != sh)) {
        auto scale = [](int v, int from, int to) {
            // The product is taken in long long so that v * to cannot overflow int before the
            // division. The result truncates toward zero.
            return static_cast<int>(static_cast<long long>(v) * to / from);
        };
        // The saved X is scaled as a coordinate from 0 and then shifted to the new screen's origin
        // sx.
        p.X = sx + scale(X - 0, ScreenWidth, sw);
        p.Y = sy + scale(Y - 0, ScreenHeight, sh);
        p.Width = scale(Width, ScreenWidth, sw);
        p.Height = scale(Height, ScreenHeight, sh);
    }
    // Width and height are clamped into [1, sw] and [1, sh] first. This keeps the position ranges
    // below non-empty (sx <= sx + sw - Width), as std::clamp requires.
    p.Width = std::clamp(p.Width, 1, sw);
    p.Height = std::clamp(p.Height, 1, sh);
    p.X = std::clamp(p.X, sx, sx + sw - p.Width);
    p.Y = std::clamp(p.Y, sy, sy + sh - p.Height);
    // Storing the current screen size means a later AdaptedTo on the same screen does no scaling.
    p.ScreenWidth = sw;
    p.ScreenHeight = sh;
    return p;
}

std::string SettingsFilePath(const std::string& envOverride, const std::string& exeDir,
                             const std::string& baseName, bool exeDirWritable,
                             const std::string& xdgConfigHome, const std::string& home) {
    // Order of precedence: the override, then the executable's folder, then the config folder. An
    // empty exeDir skips the second choice even when it is reported writable.
    if (!envOverride.empty()) return envOverride;
    if (exeDirWritable && !exeDir.empty()) return exeDir + "/" + baseName + ".ini";
    // An empty xdgConfigHome counts as unset, and home + "/.config" is used in its place.
    std::string config = !xdgConfigHome.empty() ? xdgConfigHome : home + "/.config";
    return config + "/lumvex/lumvex.ini";
}

}  // namespace lumvex
