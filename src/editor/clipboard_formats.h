// The word processor's clipboard formats: MIME names, the HTML header form, the counted native form, the paste order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "editor/edit_options.h"

namespace lumvex {

// MIME types of our own formats and the common ones other Linux programs exchange.
inline constexpr const char* kQzMimeNative = "application/x-zorvane-format";      // "ZORVANE Format"
inline constexpr const char* kQzMimeXFormat = "application/x-zorvane-x-format";   // "ZORVANE_X_Format"
inline constexpr const char* kQzMimeXStyles = "application/x-zorvane-x-styles";   // "ZORVANE_X_Styles"
inline constexpr const char* kQzMimeRtf = "text/rtf";
inline constexpr const char* kQzMimeRtfAlt = "application/rtf";  // read as RTF as well
inline constexpr const char* kQzMimeHtml = "text/html";
inline constexpr const char* kQzMimeText = "text/plain";

// The format name a clipboard format is read and written with: "ZORVANE", "RTF", "HTML",
// "UNICODE" (text/plain); empty for a MIME type that is none of ours.
std::string QzClipbrdFormatName(std::string_view mimeType);

// The "HTML Format" form: the header with the four offsets, then the HTML.
std::string QzMakeHtmlClipboard(std::string_view html);
// The HTML of clipboard data: the fragment between StartHTML and EndHTML when the data has a
// valid header (offsets inside the data and in order), else the data as it is.
std::string QzHtmlFromClipboard(std::string_view data);

// The counted native form: a 32-bit little-endian byte count, then the bytes.
std::string QzPackXFormat(std::string_view native);
// The bytes of the counted form; nothing when the count is larger than the data that follows
// (clipboard data comes from other programs and is not trusted).
std::optional<std::string_view> QzUnpackXFormat(std::string_view data);

// The three parts of "ZORVANE_X_Styles": character attributes, paragraph attributes and style
// name, separated by character 1; "##" marks a part that is not applied.
struct TQzXStyles {
    std::string CharAttr, ParAttr, StyleName;
};
std::string QzPackXStyles(const TQzXStyles& styles);
std::optional<TQzXStyles> QzUnpackXStyles(std::string_view data);

// What the clipboard offers.
struct TQzClipboardOffer {
    bool XStyles = false, XFormat = false, Native = false, Html = false, Rtf = false, Text = false, Image = false;
    bool HtmlReader = true;  // an HTML reader is registered
};
// The source a paste takes, in the order the paste tries them.
enum class TQzPasteSource { None, XStyles, XFormat, Native, Html, Rtf, Text, Image };
TQzPasteSource QzChoosePasteSource(const TQzClipboardOffer& offer, TQzClipboardOptions options);

// The option string of a paste's reader (appended to the format name).
struct TQzPasteContext {
    std::string ClipboardLoadFormat;  // the control's own options, first
    TQzClipboardOptions Options = 0;
    TQzEditOptionsEx EditOptionsEx = 0;
    bool AtMergeField = false;
    bool PlainText = false;  // "-inheritparattr," for the text formats
};
std::string QzPasteReaderOptions(const TQzPasteContext& context);
// The option string of the writers of a copy.
std::string QzCopyWriterOptions(TQzClipboardOptions options);

}  // namespace lumvex
