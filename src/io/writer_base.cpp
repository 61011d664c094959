// The writer base: buffered output, encoders and the walk over blocks, tables, rows, cells and paragraphs.
#include "io/writer_base.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "base/atomic_file.h"
#include "base/code_page.h"
#include "base/unicode.h"
#include "document/field_commands.h"
#include "document/qz_object.h"

namespace lumvex {

namespace {

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kHexDigits[] = "0123456789abcdef";

// Unicode of the Windows-1252 bytes 0x80..0x9F (undefined bytes keep their C1 code).
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
// Only the bytes 0x80..0x9F change; every other byte is its own code point, so 0x80 gives U+20AC
// and 0xE9 gives U+00E9.
char16_t Cp1252ToUnicode(unsigned char b) { return (b >= 0x80 && b < 0xA0) ? kCp1252High[b - 0x80] : b; }

// The walk goes from paragraph to paragraph through pointers, so on a large document every
// step waits for memory. Asking for the following paragraph and the text arrays of the next
// one while the current one is written hides most of that wait.
void PrefetchAhead(const TParagraph* next) {
    // Prefetching is only a hint to the processor; nothing is read or changed, so a wrong guess
    // costs speed, never correctness.
    __builtin_prefetch(next->NextPar());
    const char* items = reinterpret_cast<const char*>(next->CharItem());
    const int n = std::min(next->CharCount(), 128);
    // At most 128 characters of two bytes each are touched, one request per 64 bytes, so four
    // requests; a paragraph without a character array requests none.
    for (int off = 0; items && off < n * 2; off += 64) __builtin_prefetch(items + off);
}

// Paragraphs of these types are written whole in enter, while their closing goes through
// WriteLevelEnd in leave.
bool IsLevelType(TQzParagraphType t) {
    return t == qzIsXMLTopLevel || t == qzIsXMLSubLevel || t == qzIsReportGroup || t == qzIsTextBoxPar;
}
bool IsCellPar(const TParagraph* p) {
    return p->ParentPar() && p->ParentPar()->ParagraphType() == qzIsTableRow;
}

// Shared by every writer in the process; being atomic, concurrent writers each draw a distinct
// number for their content ids.
std::atomic<std::uint32_t> gContentIdCounter{0};

}  // namespace

// ---------------------------------------------------------------- encoders

std::string QzBase64Encode(std::string_view bytes, bool lineBreaks) {
    std::string out;
    const std::size_t groups = (bytes.size() + 2) / 3;
    // Four characters per group of three bytes, plus room for a CR LF after every 30 groups and
    // one more.
    out.reserve(groups * 4 + (groups / 30 + 1) * 2);
    std::size_t written = 0;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        // Up to three bytes are packed into 24 bits and cut into four 6-bit indices; "Ma" gives
        // 0x4D6100, the indices 19, 22 and 4, and so "TWE=".
        std::uint32_t v = static_cast<unsigned char>(bytes[i]) << 16;
        if (n > 1) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (n > 2) v |= static_cast<unsigned char>(bytes[i + 2]);
        out += kBase64Alphabet[(v >> 18) & 63];
        out += kBase64Alphabet[(v >> 12) & 63];
        // Padded, so strict decoders of other programs accept it.
        out += n > 1 ? kBase64Alphabet[(v >> 6) & 63] : '=';
        out += n > 2 ? kBase64Alphabet[v & 63] : '=';
        // A CR LF follows every 30th group, so lines are 120 characters long; a last, shorter line
        // gets no break.
        if (lineBreaks && ++written % 30 == 0) out += "\r\n";
    }
    return out;
}

// out is cleared first, so after a bad character it holds only the bytes decoded before it.
bool QzBase64Decode(std::string_view text, std::string& out) {
    out.clear();
    out.reserve(text.size() / 4 * 3 + 3);
    std::uint32_t acc = 0;
    int bits = 0;
    for (const char c : text) {
        int v;
        if (c >= 'A' && c <= 'Z') v = c - 'A';
        else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
        else if (c >= '0' && c <= '9') v = c - '0' + 52;
        else if (c == '+') v = 62;
        else if (c == '/') v = 63;
        else if (c == '=' || c == '\r' || c == '\n' || c == ' ' || c == '\t') continue;
        else return false;
        // Each character adds 6 bits, and a byte comes out as soon as 8 are waiting; "TWE="
        // supplies 18 bits, giving two bytes, and the 2 bits left over are dropped.
        acc = (acc << 6) | static_cast<std::uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((acc >> bits) & 0xFF);
        }
    }
    return true;
}

std::string QzHexEncode(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // Two lowercase digits per byte, high nibble first: 0xA5 gives "a5".
        out += kHexDigits[b >> 4];
        out += kHexDigits[b & 15];
    }
    return out;
}

// ---------------------------------------------------------------- object text

std::u16string QzObjectPlainText(const TQzTextObj& obj) {
    std::u16string out;
    // Only text objects have a plain text form; for any other object type the result is empty.
    if (obj.ObjType() != qzobjTextObject) return out;
    if (obj.NameIs(u"SYMBOL")) {
        out = TQzWordCommands(obj.Source()).GetSymbol();  // empty for the footnote number
        if (!out.empty()) out += TQzWordCommands::GetSymbolModifier(&obj, false, false);
    } else if (obj.NameIs(u"UNICODEC")) {
        static constexpr char16_t kNamed[] = {0x2013, 0x2014, 0x2022};  // en dash, em dash, bullet
        const int p = obj.IParam();
        // Parameters 1 to 3 pick the named dashes and bullet, 32 and above are taken as a code
        // point, and 0 to 31 or negative values give nothing.
        if (p >= 1 && p <= 3) out = kNamed[p - 1];
        else if (p >= 32) QzAppendCodePoint(out, p);
    }
    return out;
}

// ---------------------------------------------------------------- construction

TQzCustomTextWriter::TQzCustomTextWriter(TQzRTFDataCollection* doc) : TZorvaneReaderWriter(doc) {}
TQzCustomTextWriter::~TQzCustomTextWriter() = default;

// Only the pointer is kept, so the stream has to stay alive until EndOutput.
void TQzCustomTextWriter::BeginOutput(TQzStream& stream) { fpOut = &stream; }

void TQzCustomTextWriter::EndOutput(TQzStream&) {
    // Writes out whatever is still buffered before the stream is let go.
    Flush();
    fpOut = nullptr;
}

// ---------------------------------------------------------------- output

bool TQzCustomTextWriter::Flush() {
    if (FWriteBufferLen == 0) return true;
    const std::size_t n = static_cast<std::size_t>(FWriteBufferLen);
    // The length is reset before writing, so a failed write drops the buffered bytes and sets
    // FError; having no stream counts as a failure.
    FWriteBufferLen = 0;
    if (!fpOut || fpOut->Write(FWriteBuffer.data(), n) != n) {
        FError = true;
        return false;
    }
    return true;
}

bool TQzCustomTextWriter::FlushIfNeeded(std::size_t n, int limit) {
    // A flush happens only when the new bytes would push the buffer past limit.
    if (FWriteBufferLen + n > static_cast<std::size_t>(limit)) return Flush();
    return true;
}

bool TQzCustomTextWriter::WriteBytes(const char* data, std::size_t n, int limit) {
    // While writing is locked, output is swallowed but still reports success, so callers go on as
    // if it were written.
    if (LockWriting > 0) return true;
    if (!FlushIfNeeded(n, limit)) return false;
    // The flush above has already emptied the buffer, so writing straight to the stream keeps the
    // bytes in order.
    if (n > static_cast<std::size_t>(limit)) {
        // Larger than the buffer: straight to the stream.
        if (!fpOut || fpOut->Write(data, n) != n) {
            FError = true;
            return false;
        }
        return true;
    }
    std::memcpy(FWriteBuffer.data() + FWriteBufferLen, data, n);
    FWriteBufferLen += static_cast<int>(n);
    return true;
}

bool TQzCustomTextWriter::WriteWideChar(char16_t code) {
    char b[2];
    // When LittleEndian is set the high byte is stored first, otherwise the low byte: U+20AC gives
    // 20 AC in the first case and AC 20 in the second.
    if (LittleEndian) {
        b[0] = static_cast<char>(code >> 8);
        b[1] = static_cast<char>(code & 0xFF);
    } else {
        b[0] = static_cast<char>(code & 0xFF);
        b[1] = static_cast<char>(code >> 8);
    }
    return WriteBytes(b, 2);
}

bool TQzCustomTextWriter::WriteString(unsigned char byte) {
    // In Unicode mode the byte is read as Windows-1252 and written as one 16-bit unit.
    if (FOptUnicode) return WriteWideChar(Cp1252ToUnicode(byte));
    return WriteByte(byte);
}

bool TQzCustomTextWriter::WriteString(std::string_view ansiText) {
    if (!FOptUnicode) return WriteBytes(ansiText);
    for (const char c : ansiText)
        if (!WriteWideChar(Cp1252ToUnicode(static_cast<unsigned char>(c)))) return false;
    return true;
}

bool TQzCustomTextWriter::WriteString(std::u16string_view text) {
    if (FOptUnicode) {
        for (const char16_t c : text)
            if (!WriteWideChar(c)) return false;
        return true;
    }
    // 8-bit output of UTF-16 text uses the system code page, not FOptCodePage.
    const CodePage& cp = CodePage::FromNumber(QzSystemCodePage());
    return WriteBytes(cp.Encode(text));
}

bool TQzCustomTextWriter::WriteInteger(std::int64_t value) {
    char buf[24];
    // 24 bytes hold the 20 characters of the most negative 64-bit value plus the terminator.
    const int n = std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(value));
    return WriteBytes(buf, static_cast<std::size_t>(n));
}

bool TQzCustomTextWriter::WriteFloat(double value) {
    // Fixed notation with "." whatever the locale: format the integer parts ourselves.
    const bool neg = value < 0;
    const double a = neg ? -value : value;
    // Rounds to hundredths: 3.14159 gives 314 and "3.14", and -2.5 gives 250 and "-2.50"; a
    // negative value that rounds to 0 prints "0.00" with no sign.
    const auto cents = static_cast<long long>(a * 100.0 + 0.5);
    char buf[40];
    const int n = std::snprintf(buf, sizeof buf, "%s%lld.%02lld", neg && cents ? "-" : "", cents / 100, cents % 100);
    return WriteBytes(buf, static_cast<std::size_t>(n));
}

bool TQzCustomTextWriter::WriteStringAndValue(std::string_view text, std::int64_t value) {
    const bool ok = WriteString(text) && WriteInteger(value);
    // FNeedSpace is set even when the write failed.
    FNeedSpace = true;
    return ok;
}

bool TQzCustomTextWriter::EncodeChar(char32_t code) {
    if (FOptUTF8) {
        char b[4];
        std::size_t n;
        // One to four bytes, chosen by the size of the code; U+00E9 gives C3 A9.
        if (code < 0x80) { b[0] = static_cast<char>(code); n = 1; }
        else if (code < 0x800) { b[0] = static_cast<char>(0xC0 | (code >> 6)); b[1] = static_cast<char>(0x80 | (code & 63)); n = 2; }
        else if (code < 0x10000) {
            b[0] = static_cast<char>(0xE0 | (code >> 12)); b[1] = static_cast<char>(0x80 | ((code >> 6) & 63));
            b[2] = static_cast<char>(0x80 | (code & 63)); n = 3;
        } else {
            b[0] = static_cast<char>(0xF0 | (code >> 18)); b[1] = static_cast<char>(0x80 | ((code >> 12) & 63));
            b[2] = static_cast<char>(0x80 | ((code >> 6) & 63)); b[3] = static_cast<char>(0x80 | (code & 63)); n = 4;
        }
        return WriteBytes(b, n);
    }
    const int cp = FOptCodePage;
    // With code page 1252 or no page, codes below 256 go out as that single byte.
    if (code < 256 && (cp == 1252 || cp <= 0)) return WriteByte(static_cast<unsigned char>(code));
    // With no page, anything from 256 up becomes '?'.
    if (cp <= 0) return WriteByte('?');
    // The page and its table are built again only when FOptCodePage changes; an unknown page
    // number makes FromNumber throw, and 1252 is used instead.
    if (FCodePageNr != cp) {
        FCodePageNr = cp;
        FSingleByteTable.clear();
        try {
            FCodePage = &CodePage::FromNumber(cp);
        } catch (const Error&) {
            FCodePage = &CodePage::FromNumber(1252);
        }
        if (FCodePage->IsSingleByte()) {
            // Reverse table of the page, so each character costs one look-up.
            FSingleByteTable.assign(0x10000, 0);
            FSingleByteFound.assign(0x10000, false);
            // The loop counts down, so when two bytes give the same character, the lowest byte is
            // the one kept.
            for (int b = 255; b >= 0; --b) {
                const char16_t ch = FCodePage->CharOf(static_cast<unsigned char>(b));
                FSingleByteTable[ch] = static_cast<unsigned char>(b);
                FSingleByteFound[ch] = true;
            }
        }
    }
    if (!FSingleByteTable.empty()) {
        // On a single-byte page, characters the page lacks, and any above U+FFFF, become '?'.
        if (code < 0x10000 && FSingleByteFound[code]) return WriteByte(FSingleByteTable[code]);
        return WriteByte('?');
    }
    std::u16string s;
    // Multi-byte pages encode UTF-16, so a code above U+FFFF is split into a pair: U+1F600 gives
    // D83D DE00.
    if (code >= 0x10000) {
        s += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
        s += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
        s += static_cast<char16_t>(code);
    }
    return WriteBytes(FCodePage->Encode(s));
}

namespace {

// Encodes s[index..n) as UTF-8 into out from length while length <= stop, up to the first
// surrogate; a character takes at most 3 bytes.
void EncodeUtf8Bmp(const char16_t* s, int& index, int n, char* out, int& length, int stop) {
    int i = index, len = length;
    // A character is stored only while len is at most stop, and it takes at most 3 bytes, so the
    // buffer never goes past stop + 3 bytes.
    for (; i < n && len <= stop; ++i) {
        const std::uint32_t c = s[i];
        if (c < 0x80) {
            out[len++] = static_cast<char>(c);
        } else if (c < 0x800) {
            out[len] = static_cast<char>(0xC0 | (c >> 6));
            out[len + 1] = static_cast<char>(0x80 | (c & 63));
            len += 2;
        } else if (c - 0xD800u < 0x800u) {
            break;  // surrogates take the careful path
        } else {
            out[len] = static_cast<char>(0xE0 | (c >> 12));
            out[len + 1] = static_cast<char>(0x80 | ((c >> 6) & 63));
            out[len + 2] = static_cast<char>(0x80 | (c & 63));
            len += 3;
        }
    }
    index = i;
    length = len;
}

// The end of the run of attribute words equal to word from attrs[from] (at most to).
}  // namespace

bool TQzCustomTextWriter::EncodeRun(const char16_t* s, int n) {
    // Nothing is encoded while writing is locked, mirroring WriteBytes.
    if (LockWriting > 0) return true;
    const bool utf8 = FOptUTF8;
    const bool latin = !utf8 && (FOptCodePage == 1252 || FOptCodePage <= 0);
    constexpr int kStop = kFlushLimit - 3;  // the loops store at most 3 bytes a character
    int i = 0;
    while (i < n) {
        // The buffer is flushed whenever fewer than 3 bytes of room remain, so the fast loops
        // below can store into it without checking its size.
        if (FWriteBufferLen > kStop && !Flush()) return false;
        char* out = FWriteBuffer.data();
        int len = FWriteBufferLen;
        // Characters of the basic plane go straight into the buffer; surrogates, a pending high
        // half and characters of other pages take WriteChar.
        if (!FPendingHigh && utf8) {
            EncodeUtf8Bmp(s, i, n, out, len, kStop);
        } else if (!FPendingHigh && latin) {
            // For Windows-1252 or no page, characters below 256 are copied as one byte each; with
            // any other page no fast path runs, and every character goes through WriteChar.
            for (; i < n && len <= kStop && s[i] < 256; ++i) out[len++] = static_cast<char>(s[i]);
        }
        FWriteBufferLen = len;
        // The character that stopped the fast loop goes through WriteChar; if the loop stopped
        // because the buffer was full, the next pass flushes first.
        if (i < n && len <= kStop && !WriteChar(s[i++])) return false;
    }
    return true;
}

bool TQzCustomTextWriter::WriteChar(char16_t code) {
    // A high surrogate waits for its low half; if a high half was already waiting, that one
    // becomes U+FFFD.
    if (code >= 0xD800 && code < 0xDC00) {
        if (FPendingHigh && !EncodeChar(0xFFFD)) return false;
        FPendingHigh = code;
        return true;
    }
    if (FPendingHigh) {
        const char16_t high = FPendingHigh;
        FPendingHigh = 0;
        // D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
        if (code >= 0xDC00 && code < 0xE000)
            return EncodeChar(0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) + (code - 0xDC00));
        if (!EncodeChar(0xFFFD)) return false;
    }
    // A low surrogate without a high half before it becomes U+FFFD.
    if (code >= 0xDC00 && code < 0xE000) return EncodeChar(0xFFFD);
    return EncodeChar(code);
}

bool TQzCustomTextWriter::WriteHTMLChar(char32_t code) {
    auto entity = [this](std::uint32_t v) {
        char buf[16];
        const int n = std::snprintf(buf, sizeof buf, "&#%u;", v);
        return WriteBytes(buf, static_cast<std::size_t>(n), kFlushLimitHTML);
    };
    auto text = [this](std::string_view s) { return WriteBytes(s.data(), s.size(), kFlushLimitHTML); };
    if (code == '<') return text("&lt;");
    if (code == '>') return text("&gt;");
    if (code == '&') return text("&amp;");
    // In Unicode mode, only < > & are turned into entities; every other code is written as one
    // 16-bit unit.
    if (FOptUnicode) return WriteWideChar(static_cast<char16_t>(code));
    if (FOptUTF8 && code >= 128) return EncodeChar(code);
    if (code == 163) return text("&pound;");
    if (code == 160) return text("&nbsp;");
    if (code < 128) {
        // Control characters, the double quote and the apostrophe become numeric entities: '"'
        // gives "&#34;".
        if (code < 32 || code == 34 || code == 39) return entity(code);
        const char c = static_cast<char>(code);
        return WriteBytes(&c, 1, kFlushLimitHTML);
    }
    // Codes 128..255 are read as Windows-1252 before becoming an entity: 0x93 gives "&#8220;".
    if (code < 256) return entity(Cp1252ToUnicode(static_cast<unsigned char>(code)));
    return entity(code);
}

bool TQzCustomTextWriter::WriteHTMLString(std::string_view s) {
    for (const char c : s) {
        if (c == '%') {
            // '%' becomes "&#37;"; every other byte goes through WriteHTMLChar as a code from 0 to
            // 255.
            if (!WriteBytes("&#37;", 5, kFlushLimitHTML)) return false;
        } else if (!WriteHTMLChar(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

bool TQzCustomTextWriter::WriteHTMLStringW(std::u16string_view s) {
    for (const char16_t c : s) {
        // Each UTF-16 unit that is not plain ASCII, and every '%' and '&', becomes its own numeric
        // entity: é gives "&#233;", and a pair above plane 0 gives two entities.
        if (c < 128 && c != '%' && c != '&') {
            const char b = static_cast<char>(c);
            if (!WriteBytes(&b, 1, kFlushLimitHTML)) return false;
        } else {
            char buf[16];
            const int n = std::snprintf(buf, sizeof buf, "&#%u;", static_cast<unsigned>(c));
            if (!WriteBytes(buf, static_cast<std::size_t>(n), kFlushLimitHTML)) return false;
        }
    }
    return true;
}

bool TQzCustomTextWriter::WriteBase64Encoded(std::string_view bytes) {
    // Pieces of up to four bytes use the Base64 flush limit, so the buffer is flushed against that
    // limit rather than the default one.
    const std::string s = QzBase64Encode(bytes, true);
    for (std::size_t i = 0; i < s.size(); i += 4)
        if (!WriteBytes(s.data() + i, std::min<std::size_t>(4, s.size() - i), kFlushLimitBase64)) return false;
    return true;
}

bool TQzCustomTextWriter::WriteHexEncoded(std::string_view bytes, std::size_t offset) {
    // An offset at or past the end writes nothing and counts as success.
    if (offset >= bytes.size()) return true;
    bytes.remove_prefix(offset);
    char pair[2];
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        pair[0] = kHexDigits[b >> 4];
        pair[1] = kHexDigits[b & 15];
        if (!WriteBytes(pair, 2)) return false;
    }
    return true;
}

bool TQzCustomTextWriter::WriteStream(std::string_view bytes, bool asHex, std::size_t offset) {
    if (asHex) return WriteHexEncoded(bytes, offset);
    if (offset >= bytes.size()) return true;
    return WriteBytes(bytes.data() + offset, bytes.size() - offset);
}

bool TQzCustomTextWriter::WriteXMLTag(std::string_view name, const std::vector<std::string>& params) {
    bool ok = WriteBytes("<", 1) && WriteBytes(name);
    // Parameters are written as given, each after a space, with no escaping.
    for (const std::string& p : params) ok = ok && WriteBytes(" ", 1) && WriteBytes(p);
    ok = ok && WriteBytes(">", 1);
    // The name is recorded even if a write failed, so CloseXMLTags still closes it.
    FWrittenXMLTags.emplace_back(name);
    return ok;
}

// Closes the innermost tags first, until only level of them are open, and returns how many remain:
// with a, b, c open, level 1 writes "</c></b>" and returns 1. A negative level counts as 0.
int TQzCustomTextWriter::CloseXMLTags(int level) {
    level = std::max(level, 0);
    while (static_cast<int>(FWrittenXMLTags.size()) > level) {
        const std::string name = std::move(FWrittenXMLTags.back());
        FWrittenXMLTags.pop_back();
        WriteBytes("</", 2);
        WriteBytes(name);
        WriteBytes(">", 1);
    }
    return static_cast<int>(FWrittenXMLTags.size());
}

// ---------------------------------------------------------------- the walk

bool TQzCustomTextWriter::WriteObject(TQzTextObj* textObject, TParagraph*, int) {
    // In the base class, only images produce output, and only as U+FFFC when WriteImagePlaceholder
    // is set; every other object writes nothing.
    if (!WriteImagePlaceholder || !textObject || textObject->ObjType() != qzobjImage) return true;
    return WriteChar(u'\uFFFC');
}

// Saved bounds come back in reverse order; a Pop with nothing saved leaves the bounds as they are.
void TQzCustomTextWriter::PushSelection() { FSavedSelections.push_back({spar, epar, spos, epos}); }

void TQzCustomTextWriter::PopSelection() {
    if (FSavedSelections.empty()) return;
    const TSelectionBounds b = FSavedSelections.back();
    FSavedSelections.pop_back();
    spar = b.spar;
    epar = b.epar;
    spos = b.spos;
    epos = b.epos;
}

bool TQzCustomTextWriter::WriteParagraphText(TParagraph* par, int a, int b) {
    const int n = par->CharCount();
    // A negative or too-large b means up to the end of the paragraph.
    if (b < 0 || b > n) b = n;
    a = std::max(a, 0);
    WritingPar = par;
    WritingParStyle = par;
    // Soft line breaks need the paragraph's layout; without FOptSoftlinebreaks or a layout, the
    // list stays empty and no LF is inserted.
    const std::vector<int> lineStarts = FOptSoftlinebreaks && par->Layout() ? par->Layout()->LineStarts() : std::vector<int>{};
    const bool objects = par->ObjectRefCount() > 0;
    std::size_t nextLine = 0;
    for (int pos = a; pos < b && !FError; ++pos) {
        WritingPosInPar = pos;
        const std::uint32_t word = par->CharAttrWord(pos);
        const std::uint32_t index = word & QzCF_IndexMask;
        // last_charattr_index survives from one paragraph to the next, so UpdateCharAttrEx runs
        // only when the attribute index actually changes; WriteText sets it to -1 so the first
        // character always updates.
        if (static_cast<std::int64_t>(index) != last_charattr_index) {
            last_charattr_index = index;
            if (!UpdateCharAttrEx(index, par, pos)) return false;
        }
        if (!lineStarts.empty()) {
            while (nextLine < lineStarts.size() && lineStarts[nextLine] < pos) ++nextLine;
            // An LF goes before each layout line start after position 0, unless the text already
            // has an LF just before it.
            if (nextLine < lineStarts.size() && lineStarts[nextLine] == pos && pos > 0 &&
                par->CharAt(pos - 1) != 10 && !WriteChar(10))
                break;
        }
        if (par->IsCharObject(pos)) {
            TQzTextObj* obj = par->GetObjectRef(pos);
            if (!obj) continue;
            const int t = obj->ObjType();
            // Merge fields, hyperlinks and bookmarks are dropped when their option says so; the
            // characters between their markers are still written.
            if ((t == qzobjMergeField && FOptNoMergeFields) || (t == qzobjHyperlink && FOptNoHyperlinks) ||
                (t == qzobjBookmark && FOptNoBookmarks))
                continue;
            SkipToClosingObj = false;
            if (!WriteObject(obj, par, pos)) return false;
            // A writer that sets SkipToClosingObj skips the text up to the matching closing object
            // of the same type and name, which is then written too; if no match exists before b,
            // the walk goes on right after the opening object.
            if (SkipToClosingObj) {
                SkipToClosingObj = false;
                for (int q = pos + 1; q < b; ++q) {
                    TQzTextObj* c = par->IsCharObject(q) ? par->GetObjectRef(q) : nullptr;
                    if (c && c->IsClosing() && c->ObjType() == t && c->Name() == obj->Name()) {
                        pos = q;
                        if (!WriteObject(c, par, q)) return false;
                        break;
                    }
                }
            }
            continue;
        }
        // The hyphen mark is written before the character it belongs to.
        if ((word & QzCF_HyphenPoint) && !WriteHyphen()) return false;
        // The fast path runs only for writers that take plain characters, without soft line breaks
        // or sub-texts.
        if (FBaseWriteChar && lineStarts.empty() && !bWriteSubTexts) {
            // A run of plain characters with the same attributes.
            int end = pos + 1;
            if (word & QzCF_HyphenPoint) {
                // alone: the hyphen mark belongs to this character only
            } else if (!objects) {
                // Without objects in the paragraph, the paragraph itself finds the end of the run
                // of equal attribute words; with objects, the scan below also stops at each object
                // position.
                end = par->AttrRunEnd(pos, b);
            } else {
                while (end < b && par->CharAttrWord(end) == word && !par->IsCharObject(end)) ++end;
            }
            if (!EncodeRun(par->CharItem() + pos, end - pos)) return false;
            pos = end - 1;
            continue;
        }
        if (bWriteSubTexts) {
            // A run of equal attributes without objects goes out in one call.
            int end = pos + 1;
            while (end < b && (par->CharAttrWord(end) & QzCF_IndexMask) == index && !par->IsCharObject(end)) ++end;
            if (!WriteParText(par, pos, index, end)) return false;
            pos = end - 1;
            continue;
        }
        // A failed WriteChar ends this paragraph; the result still reflects FError only.
        if (!WriteChar(par->CharAt(pos))) break;  // the writer stops this paragraph
    }
    return !FError;
}

bool TQzCustomTextWriter::WalkRange(TParagraph* first, int firstPos, TParagraph* last, int lastPos) {
    bool ok = true;
    // Tables and rows open here, and cells and level paragraphs are written whole; a plain
    // paragraph gets its start and text here, and its end in leave.
    auto enter = [&](TParagraph* p, bool withText, int a, int b) {
        const TQzParagraphType t = p->ParagraphType();
        if (t == qzIsTable) {
            // FATableLevel counts open tables; leave lowers it again and throws if it would go
            // below 0.
            ++FATableLevel;
            ok = WriteTable(p, p, true) && ok;
        } else if (t == qzIsTableRow) {
            ok = WriteRow(p, p, true) && ok;
        } else if (IsCellPar(p)) {
            // A cell's own text is its first paragraph; its children follow it.
            if (FNeedWriteCell) ok = WriteCell(p, p, true) && ok;
            ok = WriteParagraphStart(p, t, p) && ok;
            if (withText) ok = WriteParagraphText(p, a, b) && ok;
            ok = WriteParagraphEnd(p, t, true) && ok;
        } else if (IsLevelType(t)) {
            // An open report group whose text is not written is skipped, and leave skips its end
            // to match.
            if (FOptDontWriteOpenGroups && !withText && t == qzIsReportGroup) return;
            ok = WriteParagraphStart(p, t, p) && ok;
            if (withText) ok = WriteParagraphText(p, a, b) && ok;
            ok = WriteParagraphEnd(p, t, true) && ok;
        } else {
            ok = WriteParagraphStart(p, t, p) && ok;
            if (withText) ok = WriteParagraphText(p, a, b) && ok;
        }
    };
    // partialEnd marks the last paragraph of the range, or a container closed only because the
    // range ended.
    auto leave = [&](TParagraph* p, bool partialEnd, int b) {
        const TQzParagraphType t = p->ParagraphType();
        if (t == qzIsTable) {
            ok = WriteTable(p, p, false) && ok;
            if (--FATableLevel < 0) {
                FATableLevel = 0;
                throw ReaderWriterError("Illegal TableLevel");
            }
        } else if (t == qzIsTableRow) {
            ok = WriteRow(p, p, false) && ok;
        } else if (IsCellPar(p)) {
            // Text writers end a selection without a separator, also inside a cell.
            const bool lastOfTextSelection = partialEnd && WriteOnlySelection && fIsTextWriter;
            // WriteCell is not called for the last cell of a text writer's selection, so no tab or
            // line end follows the selection.
            if (FNeedWriteCell && !lastOfTextSelection) ok = WriteCell(p, p, false) && ok;
        } else if (IsLevelType(t)) {
            if (FOptDontWriteOpenGroups && t == qzIsReportGroup && partialEnd) return;
            ok = WriteLevelEnd(p) && ok;
        } else {
            bool end = true;
            if (partialEnd && WriteOnlySelection) {
                const bool toEnd = b < 0 || b >= p->CharCount();
                // A selection that ends inside a plain paragraph gets that paragraph's end only
                // when the selection reaches its last character or FNeedEndParInSelections is set,
                // and never from a text writer.
                end = (toEnd || FNeedEndParInSelections) && !fIsTextWriter;
            }
            if (end) ok = WriteParagraphEnd(p, t, true) && ok;
        }
    };

    // Containers of the first paragraph are opened first (outermost first), without their text.
    std::vector<TParagraph*> open;
    for (TParagraph* a = first->ParentPar(); a; a = a->ParentPar()) open.push_back(a);
    std::reverse(open.begin(), open.end());
    // These ancestors stay in open, so the walk climbs out of them and continues with their
    // following paragraphs, as it does for any other container.
    for (TParagraph* a : open) enter(a, false, 0, 0);

    // Without last the walk ends with the tree: at a paragraph without children or followers
    // whose open containers have no followers either. Finding the end up front would visit
    // every paragraph once more.
    auto endsTree = [&open](const TParagraph* p) {
        if (p->ChildPar() || p->NextPar()) return false;
        for (const TParagraph* a : open)
            if (a->NextPar()) return false;
        return true;
    };
    // ok is combined after each write call, so the calls themselves still run after a failure; the
    // loop stops at the next check.
    TParagraph* p = first;
    while (p && ok && !FError) {
        if (const TParagraph* next = p->NextPar()) PrefetchAhead(next);
        const bool isLast = last ? p == last : endsTree(p);
        // A collapsed paragraph is skipped together with its subtree, since the walk does not go
        // down into it; the last paragraph of the range is always written.
        if (FOptIgnoreCollapsedPar && p->HasProp(paprIsCollapsed) && !isLast) {
            // Skipped with its subtree.
        } else {
            const int a = p == first ? firstPos : 0;
            const int b = isLast ? lastPos : -1;
            enter(p, true, a, b);
            // A paragraph with children is left only after its children, when the climb below
            // reaches it again; the last paragraph is not entered further.
            if (!isLast && p->ChildPar()) {
                open.push_back(p);
                p = p->ChildPar();
                continue;
            }
            leave(p, isLast, b);
            if (isLast) break;
        }
        // Climb while the current paragraph has no follower, closing each container on the way;
        // once nothing is open, the walk is over.
        while (p && !p->NextPar()) {
            if (open.empty()) {
                p = nullptr;
                break;
            }
            p = open.back();
            open.pop_back();
            leave(p, false, -1);
        }
        if (p) p = p->NextPar();
    }
    // Containers still open when the range ends are closed innermost first, as partial ends.
    while (!open.empty()) {
        TParagraph* a = open.back();
        open.pop_back();
        leave(a, true, -1);
    }
    return ok;
}

bool TQzCustomTextWriter::WriteBlockText() {
    // An empty block, with no first paragraph, writes nothing and counts as success.
    if (!spar) return true;
    return WalkRange(spar, spos, epar, epos);  // no epar: to the end of the block
}

void TQzCustomTextWriter::WriteMainText() {
    // Open codes are closed innermost first after the text, followed by any XML tags still open.
    FATableLevel = 0;
    if (!WriteBlockText()) FError = true;
    while (!FOpenCodes.empty()) {
        TQzTextObj* o = FOpenCodes.back();
        FOpenCodes.pop_back();
        CloseOpenCode(o);
    }
    CloseXMLTags(0);
}

void TQzCustomTextWriter::WriteElements(int sectionID) {
    // The index is built once per WriteText, which clears FElementsIndexed.
    if (!FElementsIndexed) {
        // Every section asks once; looking through all blocks each time would be quadratic.
        FElementsBySection.clear();
        for (int i = 0; i < FRTFDataCollection->BlockCount(); ++i) {
            TQzRTFDataBlock* b = FRTFDataCollection->Block(i);
            FElementsBySection[b->FUsedForSectionID].push_back(b);
        }
        FElementsIndexed = true;
    }
    std::vector<TQzRTFDataBlock*> blocks;
    auto consider = [&](TQzRTFDataBlock* b) {
        // Skips kinds masked in DontSaveElements and blocks already written; the block being
        // written is added in WriteText, so it is never written again as an element.
        if (!(DontSaveElements & (1u << b->Kind())) && !FWrittenElements.count(b)) blocks.push_back(b);
    };
    if (sectionID >= 0) {
        const auto it = FElementsBySection.find(sectionID);
        // A section with no blocks writes nothing, not even group ends.
        if (it == FElementsBySection.end()) return;
        for (TQzRTFDataBlock* b : it->second) consider(b);
    } else {
        for (int i = 0; i < FRTFDataCollection->BlockCount(); ++i) consider(FRTFDataCollection->Block(i));
    }
    // The sort is stable, so blocks of the same kind keep their order in the collection.
    std::stable_sort(blocks.begin(), blocks.end(),
                     [](TQzRTFDataBlock* x, TQzRTFDataBlock* y) { return x->Kind() < y->Kind(); });
    TQzRTFDataBlock* const saved = FRTFData;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        TQzRTFDataBlock* b = blocks[i];
        // Each block is written as a whole (epos -1), with the table level restored afterwards;
        // the caller has to set the selection again after this method.
        const int level = FATableLevel;
        FRTFData = b;
        spar = b->FirstParOrNull();
        epar = spar ? b->LastInnerPar() : nullptr;
        spos = 0;
        epos = -1;
        // A block whose WriteElementStart answers false is not marked as written, so a later call
        // can take it up again.
        if (WriteElementStart(b)) {
            FWrittenElements.insert(b);
            WriteMainText();
            if (!WriteElementEnd(b)) FError = true;
        }
        FATableLevel = level;
        // The group end follows the last block of each run of one kind, whether or not that block
        // was written.
        if (i + 1 == blocks.size() || blocks[i + 1]->Kind() != b->Kind()) WriteElementGroupEnd(b);
    }
    FRTFData = saved;
}

bool TQzCustomTextWriter::WriteText(TQzStream& stream, TQzRTFDataBlock* block, int endPos, int startPos,
                                    TParagraph* endPar, TParagraph* startPar) {
    BeginOutput(stream);
    FError = false;
    FWrittenXMLTags.clear();
    FOpenCodes.clear();
    FCurrentStyle->Clear();
    last_charattr_index = -1;
    PrepareWrite();
    if (!block) block = FRTFDataCollection->Body();
    FWrittenElements.clear();
    FWrittenElements.insert(block);
    FElementsIndexed = false;
    body = block;
    FRTFData = block;
    // A start paragraph means only a selection is written; endPar defaults to startPar, and
    // without startPar the whole block is written to its end.
    WriteOnlySelection = startPar != nullptr;
    bWritingCompleteText = !WriteOnlySelection;
    const TQzPagePropertyKind kind = block->Kind();
    // A selection inside a header, footer or footnote writes no header and footer elements.
    if (WriteOnlySelection && (kind == qzIsHeader || kind == qzIsFooter || kind == qzIsFootnote))
        Fwriteheaderfooter = false;
    if (FOptOnlyBody) DontSaveElements |= (1u << qzIsHeader) | (1u << qzIsFooter);
    par_s = startPar ? startPar : block->FirstParOrNull();
    posinpar_s = startPar ? startPos : 0;
    par_e = startPar ? (endPar ? endPar : startPar) : nullptr;  // nullptr: to the end of the block
    posinpar_e = startPar ? endPos : -1;
    spar = par_s; spos = posinpar_s; epar = par_e; epos = posinpar_e;

    if (!WriteHeader()) {
        FError = true;
    } else {
        // Elements go out both before and after the body; the second call finds only those not yet
        // written, for example ones WriteElementStart declined while FWrittenBody was still false.
        if (!(WriteOnlySelection && !Fwriteheaderfooter)) WriteElements(FGlobalSectionID);
        // WriteElements overwrote the selection, so it is set again for the body.
        spar = par_s; spos = posinpar_s; epar = par_e; epos = posinpar_e;
        FRTFData = block;
        WriteMainText();
        FWrittenBody = true;
        if (!(WriteOnlySelection && !Fwriteheaderfooter)) WriteElements(FGlobalSectionID);
        if (!WriteFooter()) FError = true;
    }
    // A high surrogate still waiting at the end is written as U+FFFD before the final flush.
    if (FPendingHigh) {
        FPendingHigh = 0;
        EncodeChar(0xFFFD);
    }
    Flush();
    FWrittenElements.clear();
    EndOutput(stream);
    return !FError;
}

// ---------------------------------------------------------------- images

bool QzImageBytesOf(const TQzTextObj* obj, TQzImageBytes& out) {
    // Location may be filled even when there are no bytes, yet the result is true only when there
    // are bytes.
    out = TQzImageBytes{};
    if (!obj) return false;
    if (const auto* img = dynamic_cast<const IQzImageData*>(obj)) {
        out.Bytes = img->ImageBytes();
        out.Extension = QzLowerAscii(img->ImageExtension());
        out.Location = img->ImageLocation();
    } else if (const TQzObject* e = obj->ObjRef()) {
        out.Bytes = e->Data();
        std::string ext = e->FileExtension();
        if (ext == "JPEG") ext = "JPG";
        // The extension gets a dot and is lowercased: "PNG" gives ".png", and "JPEG" gives ".jpg".
        out.Extension = ext.empty() ? std::string() : "." + QzLowerAscii(ext);
        out.Location = Utf16ToUtf8(!e->URL().empty() ? e->URL() : e->StreamName());
    }
    return !out.Bytes.empty();
}

void TQzCustomTextWriter::SaveImageFile(TQzTextObj* textObject, bool& dontSave, std::string& fileName) {
    dontSave = false;
    fileName.clear();
    TQzImageBytes image;
    // The image is used when it has bytes or a location.
    const TQzImageBytes* img = QzImageBytesOf(textObject, image) || !image.Location.empty() ? &image : nullptr;
    if (UseImageElements) {
        auto e = std::make_unique<TQzTextReaderWriterEmbeddedData>();
        const std::size_t count = FEmbeddedImageElements.size() + 1;
        e->FFileName = "image" + std::to_string(count);
        char cid[32];
        // The first image of a writer, with counter value 1, gets "CID000000010001".
        std::snprintf(cid, sizeof cid, "CID%08X%04X", gContentIdCounter.fetch_add(1) + 1,
                      static_cast<unsigned>(count & 0xFFFF));
        e->FCid = cid;
        if (img) {
            e->FData = std::string(img->Bytes);
            e->FLocation = img->Location;
        }
        fileName = e->FLocation.empty() ? e->FCid : e->FLocation;
        FEmbeddedImageElements.push_back(std::move(e));
        return;
    }
    if (!img) {
        dontSave = true;
        return;
    }
    const bool hasData = !img->Bytes.empty();
    // Bytes are written to a file unless DefImgPath is set, images are not listed and a location
    // exists; in that case the location is used as the name.
    const bool mustWrite = hasData && (!DefImgPath || ListImages || img->Location.empty());
    if (!mustWrite) {
        fileName = img->Location;
        dontSave = fileName.empty();
        return;
    }
    std::string folder = FSavePath;
    if (!DefImgPath && !FImgPath.empty()) {
        std::string path = FImgPath;
        std::replace(path.begin(), path.end(), '\\', '/');
        // A path that begins with a separator in the option text is relative to the output folder.
        folder = FImgPath.front() == '\\' ? FSavePath + path.substr(1) : path;
        if (!folder.empty() && folder.back() != '/') folder += '/';
    }
    std::string stem = FSaveName.empty() ? std::string("image") : FSaveName;
    const std::size_t dot = stem.rfind('.');
    // The extension is dropped from the stem; a name whose only dot comes first keeps it.
    if (dot != std::string::npos && dot > 0) stem.resize(dot);
    std::string name;
    // Numbering starts after the attachments already written and counts up until the path is
    // unused: "report.html" with two attachments and ".png" gives "report_0003.png".
    for (int n = static_cast<int>(FAttachments.size()) + 1;; ++n) {
        char num[16];
        std::snprintf(num, sizeof num, "_%.4d", n);
        name = stem + num + img->Extension;
        if (std::find(FAttachments.begin(), FAttachments.end(), folder + name) == FAttachments.end()) break;
    }
    // On failure the problem is recorded and the image is marked not saved, so no link to it is
    // written.
    if (!WriteFileAtomically(folder + name, img->Bytes)) {
        FProblems.push_back("Could not write image file " + folder + name);
        dontSave = true;
        return;
    }
    FAttachments.push_back(folder + name);
    FProcessedImages.push_back(textObject);
    // A listed image is named bare, one in the output folder gets "./" before its name, and any
    // other image gets its full path.
    if (ListImages) fileName = name;
    else if (folder == FSavePath) fileName = "./" + name;
    else fileName = folder + name;
}

}  // namespace lumvex
