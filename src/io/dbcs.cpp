// Byte-by-byte decoding through the CodePage service, with cached tables per code page.
#include "io/dbcs.h"

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "base/code_page.h"
#include "base/errors.h"

namespace lumvex {

namespace {

// Copies at most four UTF-16 units of the decoded text into the fixed buffer and drops any further
// units. Empty text gives n == 0, the same result as a pending lead byte.
TQzDecodedChars FromText(const std::u16string& text) {
    TQzDecodedChars d;
    for (char16_t ch : text) {
        if (d.n == 4) break;
        d.c[d.n++] = ch;
    }
    return d;
}

// A page number that CodePage::FromNumber rejects with CodePageError falls back to the system code
// page, so building a table never fails on an unknown number.
const CodePage& PageOf(int codePage) {
    try {
        return CodePage::FromNumber(codePage);
    } catch (const CodePageError&) {
        return CodePage::System();
    }
}

// Decoded single bytes and (for double-byte pages) byte pairs of one code page. Pair
// rows are filled on first use of their lead byte; filled rows never change again.
class TPageTable {
public:
    // All 256 single-byte entries are built at construction. A single-byte page maps each byte
    // through CharOf to exactly one character. Any other page decodes each byte alone through
    // Decode, so a lone lead byte gives whatever the converter returns for it.
    explicit TPageTable(int codePage) : FPage(PageOf(codePage)), FDbcs(QzIsDbcsCodePage(codePage)) {
        for (int b = 0; b < 256; ++b) {
            const char in = static_cast<char>(b);
            FSingle[static_cast<std::size_t>(b)] =
                FPage.IsSingleByte() ? TQzDecodedChars{{FPage.CharOf(static_cast<unsigned char>(b))}, 1}
                                     : FromText(FPage.Decode(std::string_view(&in, 1)));
        }
    }
    const TQzDecodedChars& Single(std::uint8_t b) const { return FSingle[b]; }
    // Pages outside 932, 936, 949 and 950 are decoded on every call without caching. The four
    // double-byte pages share one lazily built 256-entry row per lead byte.
    TQzDecodedChars Pair(std::uint8_t lead, std::uint8_t trail) {
        if (!FDbcs) {
            const char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            return FromText(FPage.Decode(std::string_view(in, 2)));
        }
        Row& row = FRows[lead];
        // Lock-free fast path: the acquire load pairs with the release store in FillRow, so a
        // thread that sees ready also sees the filled chars.
        if (!row.ready.load(std::memory_order_acquire)) FillRow(lead);
        return (*row.chars)[trail];
    }

private:
    struct Row {
        std::atomic<bool> ready{false};
        std::unique_ptr<std::array<TQzDecodedChars, 256>> chars;
    };
    // Double-checked fill under FMutex. A relaxed load is enough here because every store to ready
    // happens under this same mutex. The row is built in full before it is published.
    void FillRow(std::uint8_t lead) {
        std::lock_guard lock(FMutex);
        Row& row = FRows[lead];
        if (row.ready.load(std::memory_order_relaxed)) return;
        auto chars = std::make_unique<std::array<TQzDecodedChars, 256>>();
        for (int t = 0; t < 256; ++t) {
            const char in[2] = {static_cast<char>(lead), static_cast<char>(t)};
            (*chars)[static_cast<std::size_t>(t)] = FromText(FPage.Decode(std::string_view(in, 2)));
        }
        // chars must be assigned before ready is stored; otherwise a reader on the fast path could
        // dereference a null row.
        row.chars = std::move(chars);
        row.ready.store(true, std::memory_order_release);
    }

    const CodePage& FPage;
    bool FDbcs;
    std::array<TQzDecodedChars, 256> FSingle;
    std::array<Row, 256> FRows;
    std::mutex FMutex;
};

// One table per page number, created on first request and kept for the life of the process. The
// map holds unique_ptrs, so the returned reference stays valid after the lock is released. Unknown
// page numbers each get their own table over the system page.
TPageTable& TableOf(int codePage) {
    static std::mutex mutex;
    static std::map<int, std::unique_ptr<TPageTable>> tables;
    std::lock_guard lock(mutex);
    auto& slot = tables[codePage];
    if (!slot) slot = std::make_unique<TPageTable>(codePage);
    return *slot;
}

}  // namespace

bool QzIsDbcsCodePage(int codePage) {
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
}

bool QzIsLeadByte(int codePage, std::uint8_t b) {
    switch (codePage) {
        case 932: return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        case 936:
        case 949:
        case 950: return b >= 0x81 && b <= 0xFE;
        default: return false;
    }
}

bool QzIsReaderLeadByte(int codePage, std::uint8_t b) {
    switch (codePage) {
        // Wider than the conversion-table test: 129–159 is 0x81–0x9F, and "> 223" runs through
        // 0xFF rather than stopping at 0xFC. Page 936 takes every byte from 0x80.
        case 932: return (b >= 129 && b <= 159) || b > 223;
        case 936: return b >= 128;
        default: return QzIsLeadByte(codePage, b);
    }
}

TQzDecodedChars QzDecodeSingleByte(int codePage, std::uint8_t byte) {
    // Code page 0 bypasses the tables and maps each byte to its own value; for example, 0xE9 gives
    // U+00E9.
    if (codePage == 0) return TQzDecodedChars{{static_cast<char16_t>(byte)}, 1};
    return TableOf(codePage).Single(byte);
}

TQzDecodedChars QzDecodeBytePair(int codePage, std::uint8_t lead, std::uint8_t trail) {
    return TableOf(codePage).Pair(lead, trail);
}

TQzDecodedChars TQzByteDecoder::Add(std::uint8_t byte, int codePage, bool readerRanges) {
    // A byte on a non-double-byte page clears any pending lead, so a page switch in the middle of
    // a pair drops the lead byte.
    if (!QzIsDbcsCodePage(codePage)) {
        FLastWasLead = false;
        return QzDecodeSingleByte(codePage, byte);
    }
    // Any byte after a lead is taken as its trail, even a control byte or another lead byte. For
    // example, on page 932 the bytes 0x82 then 0xA0 decode as Pair(0x82, 0xA0).
    if (FLastWasLead) {
        FLastWasLead = false;
        return QzDecodeBytePair(codePage, FLastChar, byte);
    }
    // In forced mode every byte above 32 starts a pair, so controls and the space still decode
    // alone.
    const bool lead = FAlwaysDBCS ? byte > 32
                                  : (readerRanges ? QzIsReaderLeadByte(codePage, byte) : QzIsLeadByte(codePage, byte));
    if (lead) {
        FLastWasLead = true;
        FLastChar = byte;
        // n == 0 tells the caller that the byte is held until its trail arrives.
        return {};
    }
    return QzDecodeSingleByte(codePage, byte);
}

}  // namespace lumvex
