// The word processor's clipboard formats and the paste order.
#include "editor/clipboard_formats.h"

#include <charconv>
#include <cstdio>

namespace lumvex {

// Both own MIME types give "ZORVANE" and both RTF types give "RTF"; plain text also matches with
// parameters, e.g. "text/plain;charset=utf-8" gives "UNICODE". substr from 0 on a shorter view
// just returns a shorter view, so short MIME strings compare unequal without throwing.
std::string QzClipbrdFormatName(std::string_view mime) {
    if (mime == kQzMimeNative || mime == kQzMimeXFormat) return "ZORVANE";
    if (mime == kQzMimeRtf || mime == kQzMimeRtfAlt) return "RTF";
    if (mime == kQzMimeHtml) return "HTML";
    if (mime == kQzMimeText || mime.substr(0, 11) == "text/plain;") return "UNICODE";
    return {};
}

std::string QzMakeHtmlClipboard(std::string_view html) {
    // The header has a fixed length, since every offset has ten digits.
    static constexpr const char* kHeader =
        "Version:1.0\nStartHTML:%.10d\nEndHTML:%.10d\nStartFragment:%.10d\nEndFragment:%.10d\n<meta charset='utf-8'>";
    // The header is printed once with zero offsets only to measure it. The %.10d padding makes the
    // real offsets print to the same length, so headerLen is where the HTML begins.
    char probe[256];
    const int headerLen = std::snprintf(probe, sizeof probe, kHeader, 0, 0, 0, 0);
    const auto start = static_cast<long long>(headerLen);
    // With a header of H bytes and 50 bytes of HTML, StartHTML and StartFragment are H and EndHTML
    // and EndFragment are H+50.
    const long long end = start + static_cast<long long>(html.size());
    // Input that would overflow ten digits or an int gives an empty string rather than a header.
    if (end > 2'000'000'000LL) return {};  // the offsets have ten digits of a 32-bit number
    char header[256];
    std::snprintf(header, sizeof header, kHeader, static_cast<int>(start), static_cast<int>(end), static_cast<int>(start),
                  static_cast<int>(end));
    return std::string(header) + std::string(html);
}

namespace {
// The number after "key:" in the header, or -1.
long long HeaderValue(std::string_view header, std::string_view key) {
    // Only the first match of key counts. No digits right after the colon, even a space, gives -1,
    // and so does a value too large for long long. A leading minus parses as negative, which
    // callers reject.
    const std::size_t at = header.find(key);
    if (at == std::string_view::npos) return -1;
    std::size_t p = at + key.size();
    long long v = -1;
    const auto [q, ec] = std::from_chars(header.data() + p, header.data() + header.size(), v);
    return ec == std::errc() && q != header.data() + p ? v : -1;
}
}  // namespace

std::string QzHtmlFromClipboard(std::string_view data) {
    // Data without the "Version:" prefix is taken as bare HTML and returned whole.
    if (data.substr(0, 8) != "Version:") return std::string(data);
    // Keys are looked up in the first 400 bytes only, so text of the same form inside the HTML
    // body further on is not read as an offset.
    const std::string_view header = data.substr(0, std::min<std::size_t>(data.size(), 400));
    long long s = HeaderValue(header, "StartHTML:"), e = HeaderValue(header, "EndHTML:");
    if (s < 0 || e < 0) {  // some programs give only the fragment
        s = HeaderValue(header, "StartFragment:");
        e = HeaderValue(header, "EndFragment:");
    }
    const auto size = static_cast<long long>(data.size());
    // A missing start, an end before the start, or a start past the data all leave the data
    // unchanged.
    if (s < 0 || e < s || s > size) return std::string(data);
    // A too-large end is clamped: with 100 bytes, s=90 and e=120 yield the last 10 bytes.
    if (e > size) e = size;
    return std::string(data.substr(static_cast<std::size_t>(s), static_cast<std::size_t>(e - s)));
}

std::string QzPackXFormat(std::string_view native) {
    std::string out(4, '\0');
    const auto n = static_cast<std::uint32_t>(native.size());
    // The count goes out low byte first: a 300-byte payload (0x12C) starts with bytes 0x2C, 0x01,
    // 0, 0.
    for (int i = 0; i < 4; ++i) out[static_cast<std::size_t>(i)] = static_cast<char>((n >> (8 * i)) & 0xFF);
    return out.append(native);
}

std::optional<std::string_view> QzUnpackXFormat(std::string_view data) {
    if (data.size() < 4) return std::nullopt;
    std::uint32_t n = 0;
    for (int i = 0; i < 4; ++i) n |= static_cast<std::uint32_t>(static_cast<unsigned char>(data[static_cast<std::size_t>(i)])) << (8 * i);
    // The size check above makes the subtraction safe. With 10 bytes of data, a count of 6 passes
    // and 7 fails; bytes after the counted ones are ignored.
    if (n > data.size() - 4) return std::nullopt;
    return data.substr(4, n);
}

std::string QzPackXStyles(const TQzXStyles& s) {
    return s.CharAttr + '\x01' + s.ParAttr + '\x01' + s.StyleName;
}

std::optional<TQzXStyles> QzUnpackXStyles(std::string_view data) {
    const std::size_t a = data.find('\x01');
    if (a == std::string_view::npos) return std::nullopt;
    const std::size_t b = data.find('\x01', a + 1);
    if (b == std::string_view::npos) return std::nullopt;
    // The name runs from the second separator to the end or the first NUL; any further separators
    // stay in the name.
    std::string_view name = data.substr(b + 1);
    if (const std::size_t nul = name.find('\0'); nul != std::string_view::npos) name = name.substr(0, nul);
    return TQzXStyles{std::string(data.substr(0, a)), std::string(data.substr(a + 1, b - a - 1)), std::string(name)};
}

TQzPasteSource QzChoosePasteSource(const TQzClipboardOffer& o, TQzClipboardOptions opt) {
    // Styles-only data wins before any option is checked; qzcoDontPasteZVN blocks both native
    // forms at once.
    if (o.XStyles) return TQzPasteSource::XStyles;
    if (!(opt & qzcoDontPasteZVN)) {
        if (o.XFormat) return TQzPasteSource::XFormat;
        if (o.Native) return TQzPasteSource::Native;
    }
    const bool rtf = o.Rtf && !(opt & qzcoDontPasteRTF);
    // HTML needs a reader and no block, and it beats usable RTF only with
    // qzcoPasteHTMLWhenAvailable: an offer of HTML and RTF with no options pastes RTF.
    if (o.Html && o.HtmlReader && !(opt & qzcoDontPasteHTML) && !(rtf && !(opt & qzcoPasteHTMLWhenAvailable)))
        return TQzPasteSource::Html;
    if (rtf) return TQzPasteSource::Rtf;
    // Linux programs offer one plain text, in UTF-8: either option lets it in.
    if (o.Text && (!(opt & qzcoDontPasteUNICODE) || !(opt & qzcoDontPasteANSI))) return TQzPasteSource::Text;
    if (o.Image && !(opt & qzcoDontPasteGraphics)) return TQzPasteSource::Image;
    return TQzPasteSource::None;
}

std::string QzPasteReaderOptions(const TQzPasteContext& c) {
    // Each flag adds a comma-terminated token after the control's own options. With no options,
    // not at a field and not plain text, the result is ClipboardLoadFormat +
    // "-WaitForFragment,-novariables,-dontnesttable,-clipboardoperation,".
    std::string s = c.ClipboardLoadFormat + "-WaitForFragment,";
    if (c.Options & qzcoDontPasteGraphics) s += "-noimages,";
    if (!(c.Options & qzcoAlsoPasteRTFVariables)) s += "-novariables,";
    if (c.AtMergeField) {
        // This may add "-noimages," a second time.
        if (c.EditOptionsEx & qzDontAllowDragImagesInFields) s += "-noimages,";
        if (!(c.EditOptionsEx & qzEnableDragFieldsInFields)) s += "-nomergefields,";
    }
    if (!(c.Options & qzcoPasteAsNestedTable)) s += "-dontnesttable,";
    if (c.Options & qzcoDontPasteFonts) s += "-ignorefonts,";
    if (c.Options & qzcoDontPasteFontSizes) s += "-ignorefontsize,";
    if (c.PlainText && !(c.Options & qzcoPastedANSIDoesNotInheritParAttr)) s += "-inheritparattr,";
    return s + "-clipboardoperation,";
}

std::string QzCopyWriterOptions(TQzClipboardOptions o) {
    // No options set gives an empty string.
    std::string s;
    if (o & qzcoDontCopyImages) s += "-noimages,";
    if (o & qzcoDontWriteOpenGroups) s += "-dontwriteopengroups,";
    if (o & qzcoDontCopyProtection) s += "-noafsProtected,";
    if (o & qzcoAlwaysEmbed) s += "-alwaysembed,";
    return s;
}

}  // namespace lumvex
