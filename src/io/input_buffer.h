// Buffered reader input: bytes from memory (read in place), a file or a pipe, with push-back and a short history.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lumvex {

// Where a reader's bytes come from.
class IQzByteSource {
public:
    virtual ~IQzByteSource() = default;
    // Reads up to n bytes into buf; answers how many (0 only at the end). Throws
    // std::runtime_error on a read error.
    virtual std::size_t Read(std::uint8_t* buf, std::size_t n) = 0;
    // The remaining bytes when they already lie in memory (read in place, never copied);
    // an empty span otherwise.
    virtual std::span<const std::uint8_t> InPlace() const { return {}; }
    // Called once reading ends with the number of bytes consumed since reading began, so a
    // seekable stream can stand behind the last byte used (the read buffer may have read ahead).
    virtual void Consumed(std::uint64_t /*bytes*/) {}
};

// Bytes in memory; not owned (they must outlive the source).
class TQzMemorySource final : public IQzByteSource {
public:
    explicit TQzMemorySource(std::string_view bytes)
        : FData(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()) {}
    std::size_t Read(std::uint8_t* buf, std::size_t n) override;
    std::span<const std::uint8_t> InPlace() const override {
        FStart = FPos;
        return FData.subspan(FPos);
    }
    void Consumed(std::uint64_t bytes) override { FPos = FStart + static_cast<std::size_t>(bytes); }
    std::size_t Position() const { return FPos; }

private:
    std::span<const std::uint8_t> FData;
    std::size_t FPos = 0;    // bytes consumed
    mutable std::size_t FStart = 0;  // FPos when InPlace was asked (reading began)
};

// A file descriptor (file, pipe, socket), read from its current position.
class TQzFdSource final : public IQzByteSource {
public:
    enum TOwnership { fdBorrowed, fdOwned };
    TQzFdSource(int fd, TOwnership ownership) : FFd(fd), FOwnership(ownership) {}
    // Opens a file for reading; throws std::runtime_error when that fails.
    static std::unique_ptr<TQzFdSource> Open(const std::string& path);
    ~TQzFdSource() override;
    TQzFdSource(const TQzFdSource&) = delete;
    TQzFdSource& operator=(const TQzFdSource&) = delete;
    std::size_t Read(std::uint8_t* buf, std::size_t n) override;

private:
    int FFd;
    TOwnership FOwnership;
};

// How ReadChar assembles characters.
enum class TQzCharUnit { cuByte, cuUtf16LE, cuUtf16BE };

// The input of one reader run. Memory sources are read in place; other sources go
// through an 8 KiB read buffer. Push-back reaches kMaxPushBack bytes behind the read
// position (or back to the first byte) wherever the buffer happens to start, so one
// input gives the same results from memory, a file or a pipe.
class TQzInputBuffer {
public:
    static constexpr std::size_t kReadSize = 8192;     // bytes asked from a stream at once
    static constexpr std::size_t kMaxPushBack = 8192;  // bytes UnreadBytes can always step back

    TQzInputBuffer();
    // Starts reading source from its current position; the history is cleared.
    void Bind(IQzByteSource& source);
    // Reports the bytes consumed to the source (at the end of a run) and unbinds it.
    void Finish();

    void SetCharUnit(TQzCharUnit unit) { FUnit = unit; }
    TQzCharUnit CharUnit() const { return FUnit; }
    int UnitBytes() const { return FUnit == TQzCharUnit::cuByte ? 1 : 2; }

    // 0-255, or -1 at the end. Shifts the history unless DontUseHistory.
    int ReadByte();
    // A byte, or a 16-bit unit in the UTF-16 units; -1 at the end (also when the second
    // byte of a unit is missing).
    int ReadChar();
    // Steps back n characters (n units); answers how many it stepped back (fewer only
    // at the first byte or beyond kMaxPushBack bytes). The history is not rewound.
    int UnreadChars(int n);
    std::size_t UnreadBytes(std::size_t n);

    // An optional "-" and decimal digits; digits after the ninth are consumed and
    // ignored; the first character that does not belong is pushed back. 0 without digits.
    int ReadInteger();
    // Two hexadecimal digits; false (characters pushed back) when either is missing.
    bool ReadHexByte(int& value);
    // The characters up to terminator (consumed, not returned). When CR, LF, a zero, the
    // end, or more than the push-back reach comes first, everything read is pushed back
    // and the answer is empty.
    std::u16string ReadUntil(char16_t terminator);
    // Whether the upper-cased text occurs in the next n + 1 characters (a-z upper-cased);
    // nothing is consumed.
    bool LookAhead(std::string_view text, int n);
    // Appends up to count raw bytes to out; answers how many.
    std::size_t CopyBytes(std::string& out, std::uint64_t count);
    // True (bytes consumed) when the next three bytes are EF BB BF; else nothing consumed.
    bool HasUTF8Mark();

    // Bytes consumed since Bind.
    std::uint64_t Position() const { return FBase + FPos; }
    // Whether ReadChar met the end in the middle of a 16-bit unit (an odd last byte).
    bool EndedInsideUnit() const { return FEndedInsideUnit; }

    // Read history: CurrChar is the last value read, LastChar the one before, LastLastChar
    // the one before that (-1 for the end).
    int CurrChar = -1, LastChar = -1, LastLastChar = -1;
    bool FDontUseHistory = false;

private:
    bool Fill();  // false at the end
    void Shift(int value) {
        if (FDontUseHistory) return;
        LastLastChar = LastChar;
        LastChar = CurrChar;
        CurrChar = value;
    }
    int RawByte() {
        if (FPos == FLen && !Fill()) return -1;
        return FData[FPos++];
    }

    IQzByteSource* FSource = nullptr;
    const std::uint8_t* FData = nullptr;  // in-place bytes or FBuffer
    std::size_t FLen = 0;                 // valid bytes at FData
    std::size_t FPos = 0;                 // next byte at FData
    std::uint64_t FBase = 0;              // input offset of FData[0]
    bool FInPlace = false;
    bool FAtEnd = false;
    bool FEndedInsideUnit = false;
    TQzCharUnit FUnit = TQzCharUnit::cuByte;
    std::vector<std::uint8_t> FBuffer;    // kMaxPushBack kept bytes + kReadSize new ones
};

}  // namespace lumvex
