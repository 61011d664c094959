// RTF escaping: one character loop shared by every kind of text, with the high-character rule apart.
#include "io/rtf_escape.h"

#include <algorithm>

#include "base/code_page.h"
#include "base/errors.h"

namespace lumvex {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool ExtendsControlWord(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           static_cast<unsigned char>(c) <= ' ';
}

// Appends escaped output and remembers whether the last thing written was a control word
// that still needs its delimiter.
class TRtfSink {
public:
    explicit TRtfSink(std::string& out) : FOut(out) {}
    ~TRtfSink() {
        if (FPendingBlank) FOut += ' ';
    }
    TRtfSink(const TRtfSink&) = delete;
    TRtfSink& operator=(const TRtfSink&) = delete;

    void Word(std::string_view word) {
        FOut += word;
        FPendingBlank = true;
    }
    void Raw(char c) {
        if (FPendingBlank && ExtendsControlWord(c)) FOut += ' ';
        FPendingBlank = false;
        FOut += c;
    }
    void Symbol(char c) {
        FPendingBlank = false;
        FOut += '\\';
        FOut += c;
    }
    void Hex(std::uint8_t byte) {
        FPendingBlank = false;
        FOut += "\\'";
        FOut += kHexDigits[byte >> 4];
        FOut += kHexDigits[byte & 15];
    }
    void Unicode(char16_t unit) {
        FPendingBlank = false;
        AppendRtfUnicode(unit, FOut);
    }

private:
    std::string& FOut;
    bool FPendingBlank = false;  // a control word was written last and has no delimiter yet
};

enum TControlChars : std::uint8_t {
    rccWords,  // tab and line feed as control words, other control characters as "\'hh"
    rccHex,    // every control character as "\'hh"
    rccDrop,   // control characters are left out
};

template <class HighChar>
void AppendEscaped(std::u16string_view text, std::string& out, TControlChars controls, HighChar high) {
    TRtfSink sink(out);
    for (char16_t c : text) {
        if (c == u'\\' || c == u'{' || c == u'}') {
            sink.Symbol(static_cast<char>(c));
        } else if (c < 32) {
            if (controls == rccDrop) continue;
            if (controls == rccWords && c == u'\t')
                sink.Word("\\tab");
            else if (controls == rccWords && c == u'\n')
                sink.Word("\\line");
            else
                sink.Hex(static_cast<std::uint8_t>(c));
        } else if (c < 128) {
            sink.Raw(static_cast<char>(c));
        } else {
            high(sink, c);
        }
    }
}

void AppendUnicodeOnly(std::u16string_view text, std::string& out, TControlChars controls) {
    AppendEscaped(text, out, controls, [](TRtfSink& sink, char16_t c) { sink.Unicode(c); });
}

}  // namespace

void AppendRtfUnicode(char16_t unit, std::string& out) {
    out += "\\u";
    out += std::to_string(static_cast<std::int16_t>(unit));
    out += " ?";
}

TRtfTextEscaper::TRtfTextEscaper(int codePage, TRtfCharMode mode)
    : FCodePage(codePage > 0 ? codePage : 1252), FMode(mode) {
    if (FMode == rcmUnicode) return;
    try {
        const CodePage& page = CodePage::FromNumber(FCodePage);
        if (!page.IsSingleByte()) return;
        for (int byte = 128; byte < 256; ++byte) {
            const char16_t c = page.CharOf(static_cast<unsigned char>(byte));
            if (c >= 128) FBytes.emplace(c, static_cast<std::uint8_t>(byte));  // the first byte wins
        }
    } catch (const CodePageError&) {
        // An unknown page: every character from 128 up goes out as "\uN ?".
    }
}

void TRtfTextEscaper::Append(std::u16string_view text, std::string& out) const {
    AppendEscaped(text, out, rccWords, [this](TRtfSink& sink, char16_t c) {
        // Plus-minus, one quarter and one half stay "\u" escapes whatever the page.
        const bool alwaysUnicode = c == 177 || c == 188 || c == 189;
        const auto it = alwaysUnicode ? FBytes.end() : FBytes.find(c);
        if (it != FBytes.end())
            sink.Hex(it->second);
        else
            sink.Unicode(c);
    });
}

std::string TRtfTextEscaper::Escape(std::u16string_view text) const {
    std::string out;
    Append(text, out);
    return out;
}

void AppendRtfString(std::u16string_view text, std::string& out) { AppendUnicodeOnly(text, out, rccWords); }

std::string RtfFontName(std::u16string_view name) {
    name = name.substr(0, name.find(u'$'));
    const auto blank = [](char16_t c) { return c == u' '; };
    while (!name.empty() && blank(name.front())) name.remove_prefix(1);
    while (!name.empty() && blank(name.back())) name.remove_suffix(1);
    std::u16string kept(name);
    kept.erase(std::remove(kept.begin(), kept.end(), u';'), kept.end());
    std::string out;
    AppendUnicodeOnly(kept, out, rccDrop);
    return out;
}

std::string RtfLevelText(std::u16string_view text) {
    text = text.substr(0, 255);
    const auto length = static_cast<std::uint8_t>(text.size());
    std::string out = {'\\', '\'', kHexDigits[length >> 4], kHexDigits[length & 15]};
    AppendUnicodeOnly(text, out, rccHex);
    out += ';';
    return out;
}

}  // namespace lumvex
