// Buffered reader input.
#include "io/input_buffer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace lumvex {

// Copies at most the bytes left after FPos. Once FPos reaches the end, k is 0, and that 0 is the
// end signal TQzInputBuffer::Fill relies on.
std::size_t TQzMemorySource::Read(std::uint8_t* buf, std::size_t n) {
    const std::size_t k = std::min(n, FData.size() - FPos);
    if (k) std::memcpy(buf, FData.data() + FPos, k);
    FPos += k;
    return k;
}

// O_CLOEXEC keeps the descriptor out of programs started by exec. The returned source owns the
// descriptor and closes it when destroyed.
std::unique_ptr<TQzFdSource> TQzFdSource::Open(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("Cannot open \"" + path + "\": " + std::strerror(errno));
    return std::make_unique<TQzFdSource>(fd, fdOwned);
}

// A borrowed descriptor stays open for whoever lent it.
TQzFdSource::~TQzFdSource() {
    if (FOwnership == fdOwned && FFd >= 0) ::close(FFd);
}

// Retries when a signal interrupts the read (EINTR). A result of 0 means end of file and is passed
// straight through.
std::size_t TQzFdSource::Read(std::uint8_t* buf, std::size_t n) {
    for (;;) {
        const ssize_t got = ::read(FFd, buf, n);
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) throw std::runtime_error(std::string("Read error: ") + std::strerror(errno));
    }
}

TQzInputBuffer::TQzInputBuffer() = default;

// For an in-place source, the remaining bytes become the buffer and FAtEnd is set at once, so Fill
// never calls Read. Otherwise a buffer of kMaxPushBack + kReadSize bytes is made for Fill. Asking
// InPlace also makes a TQzMemorySource record where reading began.
void TQzInputBuffer::Bind(IQzByteSource& source) {
    FSource = &source;
    FBase = FPos = FLen = 0;
    FAtEnd = false;
    FEndedInsideUnit = false;
    CurrChar = LastChar = LastLastChar = -1;
    const auto inPlace = source.InPlace();
    FInPlace = !inPlace.empty();
    if (FInPlace) {
        FData = inPlace.data();
        FLen = inPlace.size();
        FAtEnd = true;
    } else {
        FBuffer.resize(kMaxPushBack + kReadSize);
        FData = FBuffer.data();
    }
}

void TQzInputBuffer::Finish() {
    // Position counts bytes consumed, not bytes read ahead, so a memory source ends just behind
    // the last byte used.
    if (FSource) FSource->Consumed(Position());
    FSource = nullptr;
}

bool TQzInputBuffer::Fill() {
    if (FAtEnd || !FSource) return false;
    // Keep the bytes that push-back may still ask for in front of the new ones.
    const std::size_t keep = std::min(FPos, kMaxPushBack);
    std::memmove(FBuffer.data(), FBuffer.data() + (FPos - keep), keep);
    FBase += FPos - keep;
    FPos = keep;
    FLen = keep;
    const std::size_t got = FSource->Read(FBuffer.data() + keep, kReadSize);
    if (got == 0) {
        FAtEnd = true;
        return false;
    }
    FLen += got;
    return true;
}

int TQzInputBuffer::ReadByte() {
    const int b = RawByte();
    Shift(b);
    return b;
}

int TQzInputBuffer::ReadChar() {
    int c = RawByte();
    // In the UTF-16 units two bytes form one value. Bytes 0x41 0x00 give 0x0041 in LE and 0x4100
    // in BE. A missing second byte gives -1.
    if (c >= 0 && FUnit != TQzCharUnit::cuByte) {
        const int second = RawByte();
        if (second < 0) {
            c = -1;
            FEndedInsideUnit = true;
        }
        else c = FUnit == TQzCharUnit::cuUtf16LE ? (c | (second << 8)) : ((c << 8) | second);
    }
    Shift(c);
    return c;
}

std::size_t TQzInputBuffer::UnreadBytes(std::size_t n) {
    // The same reach for every source: min(position, kMaxPushBack) bytes. A buffered source
    // always holds at least that much behind FPos (Fill keeps it).
    const std::size_t reach = static_cast<std::size_t>(std::min<std::uint64_t>(Position(), kMaxPushBack));
    // FPos also bounds k, so push-back never steps before the start of FData.
    const std::size_t k = std::min({n, reach, FPos});
    FPos -= k;
    return k;
}

int TQzInputBuffer::UnreadChars(int n) {
    if (n <= 0) return 0;
    const std::size_t unit = static_cast<std::size_t>(UnitBytes());
    const std::size_t want = static_cast<std::size_t>(n) * unit;
    const std::size_t reach = static_cast<std::size_t>(std::min<std::uint64_t>(Position(), kMaxPushBack));
    // Reach is rounded down to whole units so a 16-bit unit is never split. With reach 8191 in
    // UTF-16, at most 8190 bytes, which is 4095 characters, are stepped back.
    return static_cast<int>(UnreadBytes(std::min(want, reach / unit * unit)) / unit);
}

int TQzInputBuffer::ReadInteger() {
    int c = ReadChar();
    bool negative = false;
    if (c == '-') {
        negative = true;
        c = ReadChar();
    }
    int value = 0, digits = 0;
    while (c >= '0' && c <= '9') {
        // Only nine digits count, which keeps value at or below 999999999. For example,
        // "12345678901" gives 123456789, with all eleven digits consumed. A lone "-" is consumed
        // and gives 0.
        if (digits < 9) value = value * 10 + (c - '0');
        ++digits;
        c = ReadChar();
    }
    // The end (-1) consumed nothing, so there is nothing to push back.
    if (c >= 0) UnreadChars(1);
    return negative ? -value : value;
}

namespace {
int HexValue(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

bool TQzInputBuffer::ReadHexByte(int& value) {
    const int c1 = ReadChar();
    const int h1 = HexValue(c1);
    if (h1 < 0) {
        if (c1 >= 0) UnreadChars(1);
        return false;
    }
    const int c2 = ReadChar();
    const int h2 = HexValue(c2);
    if (h2 < 0) {
        // For input "4z", both characters are pushed back and value is left unchanged. If the
        // input ends after "4", only the "4" is pushed back.
        UnreadChars(c2 >= 0 ? 2 : 1);
        return false;
    }
    value = h1 * 16 + h2;
    return true;
}

std::u16string TQzInputBuffer::ReadUntil(char16_t terminator) {
    std::u16string out;
    const std::size_t maxChars = kMaxPushBack / static_cast<std::size_t>(UnitBytes());
    int consumed = 0;
    for (;;) {
        const int c = ReadChar();
        // Capping at maxChars keeps everything consumed within push-back reach, so a failure can
        // restore the input exactly. The failing character is counted too, unless it was the end.
        if (c < 0 || c == 13 || c == 10 || c == 0 || static_cast<std::size_t>(consumed) >= maxChars) {
            if (c >= 0) ++consumed;
            UnreadChars(consumed);
            return {};
        }
        ++consumed;
        if (c == terminator) return out;
        out += static_cast<char16_t>(c);
    }
}

bool TQzInputBuffer::LookAhead(std::string_view text, int n) {
    if (n < 0) return false;
    const std::size_t maxChars = kMaxPushBack / static_cast<std::size_t>(UnitBytes());
    // For the next characters "\pard x" with n = 5, six are read as "\PARD ", so "par" matches.
    // The history is frozen while reading and every character is stepped back afterwards. An empty
    // text always matches.
    const std::size_t count = std::min(static_cast<std::size_t>(n) + 1, maxChars);
    std::u16string seen;
    const bool history = FDontUseHistory;
    FDontUseHistory = true;  // looking ahead is not reading
    for (std::size_t i = 0; i < count; ++i) {
        int c = ReadChar();
        if (c < 0) break;
        if (c >= 'a' && c <= 'z') c -= 32;
        seen += static_cast<char16_t>(c);
    }
    FDontUseHistory = history;
    UnreadChars(static_cast<int>(seen.size()));
    std::u16string want;
    for (char ch : text) want += static_cast<char16_t>(ch >= 'a' && ch <= 'z' ? ch - 32 : static_cast<unsigned char>(ch));
    return seen.find(want) != std::u16string::npos;
}

std::size_t TQzInputBuffer::CopyBytes(std::string& out, std::uint64_t count) {
    std::size_t copied = 0;
    // Copies straight from the buffer in chunks and refills as needed, without shifting the
    // history. At the end it stops early, so the answer can be less than count.
    while (count > 0) {
        if (FPos == FLen && !Fill()) break;
        const std::size_t k = static_cast<std::size_t>(std::min<std::uint64_t>(count, FLen - FPos));
        out.append(reinterpret_cast<const char*>(FData + FPos), k);
        FPos += k;
        count -= k;
        copied += k;
    }
    return copied;
}

bool TQzInputBuffer::HasUTF8Mark() {
    static constexpr int kMark[3] = {0xEF, 0xBB, 0xBF};
    int read = 0;
    // The loop stops at the first differing byte but still counts it. So read == 3 with a last
    // byte of 0xBF means all three bytes matched. Otherwise every byte read, the mismatch
    // included, is pushed back.
    for (int want : kMark) {
        const int b = RawByte();
        if (b < 0) break;
        ++read;
        if (b != want) break;
    }
    if (read == 3 && FData[FPos - 1] == 0xBF) return true;
    UnreadBytes(static_cast<std::size_t>(read));
    return false;
}

}  // namespace lumvex
