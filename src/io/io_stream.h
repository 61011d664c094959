// Byte streams that readers read from and writers write to: memory, a view, a file or a pipe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace lumvex {

// A byte stream. Position counts the bytes consumed (or written) from the start.
class TQzStream {
public:
    virtual ~TQzStream() = default;
    TQzStream() = default;
    TQzStream(const TQzStream&) = delete;
    TQzStream& operator=(const TQzStream&) = delete;

    // Reads up to n bytes; fewer only at the end (0 at the end).
    virtual std::size_t Read(char* buf, std::size_t n) = 0;
    // Writes n bytes; answers how many were accepted (fewer means failure).
    virtual std::size_t Write(const char* buf, std::size_t n) = 0;
    virtual std::int64_t Position() const = 0;
    // Moves the position; false when the stream cannot go there (a pipe cannot go back).
    virtual bool Seek(std::int64_t pos) = 0;
    // Total size, -1 when unknown (pipe).
    virtual std::int64_t Size() const { return -1; }
    // The whole contents of an in-memory stream, so readers can read in place; nullptr otherwise.
    virtual const char* Memory() const { return nullptr; }
    // Up to n bytes from the position on, without consuming them (works on pipes too).
    virtual std::string Peek(std::size_t n) = 0;
    // The errno of the first failed read (a folder, an I/O error), 0 when every read worked.
    // A failed read ends Read and Peek like the end of the data; readers check this.
    virtual int ReadError() const { return 0; }

    bool WriteString(std::string_view s) { return Write(s.data(), s.size()) == s.size(); }
};

// Bytes owned in memory; writes overwrite from the position and extend the end.
class TQzMemoryStream : public TQzStream {
public:
    TQzMemoryStream() = default;
    explicit TQzMemoryStream(std::string data) : FData(std::move(data)) {}
    std::size_t Read(char* buf, std::size_t n) override;
    std::size_t Write(const char* buf, std::size_t n) override;
    std::int64_t Position() const override { return static_cast<std::int64_t>(FPos); }
    bool Seek(std::int64_t pos) override;
    std::int64_t Size() const override { return static_cast<std::int64_t>(FData.size()); }
    const char* Memory() const override { return FData.data(); }
    std::string Peek(std::size_t n) override { return FData.substr(FPos, n); }
    const std::string& Data() const { return FData; }
    std::string TakeData() { FPos = 0; return std::move(FData); }
    void Clear() { FData.clear(); FPos = 0; }

private:
    std::string FData;
    std::size_t FPos = 0;
};

// Read-only view of bytes owned by the caller (no copy).
class TQzViewStream : public TQzStream {
public:
    explicit TQzViewStream(std::string_view bytes) : FBytes(bytes) {}
    std::size_t Read(char* buf, std::size_t n) override;
    std::size_t Write(const char*, std::size_t) override { return 0; }
    std::int64_t Position() const override { return static_cast<std::int64_t>(FPos); }
    bool Seek(std::int64_t pos) override;
    std::int64_t Size() const override { return static_cast<std::int64_t>(FBytes.size()); }
    const char* Memory() const override { return FBytes.data(); }
    std::string Peek(std::size_t n) override { return std::string(FBytes.substr(FPos, n)); }

private:
    std::string_view FBytes;
    std::size_t FPos = 0;
};

// A C stdio file: a regular file (seekable) or a pipe (forward only; Peek keeps a look-ahead).
class TQzFileStream : public TQzStream {
public:
    enum TMode { fmRead, fmWrite };
    // Opens path; IsOpen() tells whether that worked.
    TQzFileStream(const std::string& path, TMode mode);
    // Wraps an open file (not closed by the stream), e.g. stdin or stdout.
    explicit TQzFileStream(std::FILE* f);
    ~TQzFileStream() override;
    bool IsOpen() const { return FFile != nullptr; }
    std::size_t Read(char* buf, std::size_t n) override;
    std::size_t Write(const char* buf, std::size_t n) override;
    std::int64_t Position() const override { return FPos; }
    bool Seek(std::int64_t pos) override;
    std::int64_t Size() const override;
    std::string Peek(std::size_t n) override;
    int ReadError() const override { return FReadError; }
    // Flushes stdio buffers; false when the data could not be written.
    bool Flush();

private:
    std::FILE* FFile = nullptr;
    bool FOwned = false;
    bool FSeekable = false;
    std::int64_t FPos = 0;
    std::string FAhead;  // bytes peeked from a pipe, consumed first
    int FReadError = 0;  // errno of the first failed read

    // Records the error of a short fread.
    void NoteReadError();
};

}  // namespace lumvex
