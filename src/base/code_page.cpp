// The code page service over ICU.
#include "base/code_page.h"

#include "base/errors.h"
#include "base/unicode.h"

#include <unicode/ucnv.h>

#include <map>
#include <memory>
#include <mutex>

namespace lumvex {

namespace {

// Deleter for ConverterPtr, so an ICU converter is closed on every exit path, including when
// OpenConverter or a caller throws.
struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// Returns a converter owned by the caller, or throws CodePageError when ICU rejects the name or
// returns no converter. Decode and Encode open a fresh one per call, so no converter state is
// shared between calls.
ConverterPtr OpenConverter(const std::string& name) {
    UErrorCode status = U_ZERO_ERROR;
    ConverterPtr conv(ucnv_open(name.c_str(), &status));
    if (U_FAILURE(status) || !conv) throw CodePageError("Unknown code page \"" + name + "\"");
    return conv;
}

std::mutex& RegistryMutex() {
    static std::mutex m;
    return m;
}

// Keyed by the name exactly as given, so "cp1252" and "windows-1252" become two separate entries;
// std::less<> lets Get look up a string_view without building a string.
std::map<std::string, std::unique_ptr<CodePage>, std::less<>>& Registry() {
    static std::map<std::string, std::unique_ptr<CodePage>, std::less<>> r;
    return r;
}

// Null until System or SetSystem first sets it.
const CodePage* g_system = nullptr;  // guarded by RegistryMutex

}  // namespace

CodePage::CodePage(std::string name) : name_(std::move(name)) {
    ConverterPtr conv = OpenConverter(name_);
    UErrorCode status = U_ZERO_ERROR;
    icuName_ = ucnv_getName(conv.get(), &status);
    // Both checks must hold for the byte tables to be built; every other page converts through ICU
    // on each call.
    singleByte_ = ucnv_getMaxCharSize(conv.get()) == 1 && ucnv_getType(conv.get()) == UCNV_SBCS;
    if (!singleByte_) return;

    // Decode each byte alone; a byte without a character keeps its own code.
    ucnv_setToUCallBack(conv.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    for (int b = 0; b < 256; ++b) {
        const char in = static_cast<char>(b);
        UChar out[4];
        status = U_ZERO_ERROR;
        // Clears the error state the previous byte may have left in the converter.
        ucnv_reset(conv.get());
        const int32_t len = ucnv_toUChars(conv.get(), out, 4, &in, 1, &status);
        char16_t ch = static_cast<char16_t>(b);
        // Example: a byte 0x81 with no mapping, or one ICU decodes to U+FFFD, becomes U+0081.
        if (U_SUCCESS(status) && len == 1 && out[0] != 0xFFFD) ch = out[0];
        decode_[b] = ch;
    }
    // emplace keeps an existing key, so when two bytes decode to the same character the lower byte
    // encodes it.
    for (int b = 0; b < 256; ++b) encode_.emplace(decode_[b], static_cast<unsigned char>(b));  // first byte wins

    for (int b = 0; b < 256; ++b) {
        const std::u16string lower = ToLowerFull(std::u16string(1, decode_[b]));
        lower_[b] = static_cast<unsigned char>(b);
        // A lower-case form longer than one unit, or one the page lacks, leaves the byte mapped to
        // itself.
        if (lower.size() == 1) {
            auto it = encode_.find(lower[0]);
            if (it != encode_.end()) lower_[b] = it->second;
        }
    }
}

const CodePage& CodePage::Get(std::string_view name) {
    // The lock is held while a page is built, so two threads never construct the same name; a
    // throwing constructor leaves no entry and a later call tries again.
    std::lock_guard lock(RegistryMutex());
    auto& reg = Registry();
    auto it = reg.find(name);
    if (it != reg.end()) return *it->second;
    auto page = std::unique_ptr<CodePage>(new CodePage(std::string(name)));
    return *reg.emplace(std::string(name), std::move(page)).first->second;
}

const CodePage& CodePage::FromNumber(int number) {
    switch (number) {
        case 65001: return Get("UTF-8");
        case 1200: return Get("UTF-16LE");
        case 1201: return Get("UTF-16BE");
        case 12000: return Get("UTF-32LE");
        case 12001: return Get("UTF-32BE");
        case 20127: return Get("US-ASCII");
        case 28591: return Get("ISO-8859-1");
        default: break;
    }
    // Example: 28605 gives "ISO-8859-15".
    if (number >= 28592 && number <= 28605) return Get("ISO-8859-" + std::to_string(number - 28590));
    try {
        return Get("windows-" + std::to_string(number));
    } catch (const CodePageError&) {
        // When neither name is known, this CodePageError reaches the caller.
        return Get("ibm-" + std::to_string(number));
    }
}

const CodePage& CodePage::System() {
    {
        std::lock_guard lock(RegistryMutex());
        if (g_system) return *g_system;
    }
    // Get runs outside the lock because it takes the same non-recursive mutex; the second check
    // keeps a page that SetSystem stored in the meantime.
    const CodePage& page = Get("windows-1252");
    std::lock_guard lock(RegistryMutex());
    if (!g_system) g_system = &page;
    return *g_system;
}

void CodePage::SetSystem(std::string_view name) {
    // A multi-byte page is refused here but stays cached in the registry.
    const CodePage& page = Get(name);
    if (!page.IsSingleByte()) throw CodePageError("\"" + std::string(name) + "\" is not a single-byte code page");
    std::lock_guard lock(RegistryMutex());
    g_system = &page;
}

std::u16string CodePage::Decode(std::string_view bytes) const {
    std::u16string out;
    if (singleByte_) {
        out.resize(bytes.size());
        for (std::size_t i = 0; i < bytes.size(); ++i) out[i] = decode_[static_cast<unsigned char>(bytes[i])];
        return out;
    }
    if (bytes.empty()) return out;
    ConverterPtr conv = OpenConverter(icuName_);
    UErrorCode status = U_ZERO_ERROR;
    // Preflight with no buffer only measures the output; the reset clears the overflow state
    // before the real conversion.
    const int32_t need = ucnv_toUChars(conv.get(), nullptr, 0, bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    out.resize(static_cast<std::size_t>(need));
    status = U_ZERO_ERROR;
    ucnv_reset(conv.get());
    ucnv_toUChars(conv.get(), reinterpret_cast<UChar*>(out.data()), need, bytes.data(),
                  static_cast<int32_t>(bytes.size()), &status);
    // The buffer has no room for a terminator, so that warning is expected; any real failure
    // returns an empty string.
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING) out.clear();
    return out;
}

std::string CodePage::Encode(std::u16string_view text, bool* lossless) const {
    if (lossless) *lossless = true;
    std::string out;
    if (singleByte_) {
        out.reserve(text.size());
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char16_t c = text[i];
            auto it = encode_.find(c);
            if (it != encode_.end()) {
                out += static_cast<char>(it->second);
                continue;
            }
            if (lossless) *lossless = false;
            out += '?';
            // A high surrogate followed by a low one is one character, so the pair yields a single
            // "?".
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) ++i;
        }
        return out;
    }
    if (text.empty()) return out;
    ConverterPtr conv = OpenConverter(icuName_);
    UErrorCode status = U_ZERO_ERROR;
    // Count substitutions by comparing with a stop-on-error run only when asked.
    if (lossless) {
        UErrorCode s2 = U_ZERO_ERROR;
        ConverterPtr strict = OpenConverter(icuName_);
        ucnv_setFromUCallBack(strict.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &s2);
        s2 = U_ZERO_ERROR;
        ucnv_fromUChars(strict.get(), nullptr, 0, reinterpret_cast<const UChar*>(text.data()),
                        static_cast<int32_t>(text.size()), &s2);
        // The null buffer always overflows, which counts as success; any other failure means a
        // character the page cannot hold.
        if (s2 != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(s2)) *lossless = false;
    }
    const char sub = '?';
    ucnv_setSubstChars(conv.get(), &sub, 1, &status);
    status = U_ZERO_ERROR;
    // Same two-pass preflight and reset as Decode, now with "?" substituted for each unmappable
    // character.
    const int32_t need = ucnv_fromUChars(conv.get(), nullptr, 0, reinterpret_cast<const UChar*>(text.data()),
                                         static_cast<int32_t>(text.size()), &status);
    out.resize(static_cast<std::size_t>(need));
    status = U_ZERO_ERROR;
    ucnv_reset(conv.get());
    ucnv_fromUChars(conv.get(), out.data(), need, reinterpret_cast<const UChar*>(text.data()),
                    static_cast<int32_t>(text.size()), &status);
    return out;
}

}  // namespace lumvex
