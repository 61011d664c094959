// Reader input: one input through memory, a file and a pipe gives the same reads and push-backs.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>

#include "io/input_buffer.h"

using namespace lumvex;

namespace {

// Runs fn on the bytes read from memory, from a file and from a pipe written in small pieces,
// and answers the three traces.
std::vector<std::string> ThroughEverySource(const std::string& data, const std::function<std::string(TQzInputBuffer&)>& fn) {
    std::vector<std::string> traces;
    {
        TQzMemorySource mem(data);
        TQzInputBuffer in;
        in.Bind(mem);
        traces.push_back(fn(in));
    }
    {
        char path[] = "/tmp/lumvex_input_XXXXXX";
        const int fd = mkstemp(path);
        EXPECT_EQ(write(fd, data.data(), data.size()), static_cast<ssize_t>(data.size()));
        close(fd);
        auto file = TQzFdSource::Open(path);
        TQzInputBuffer in;
        in.Bind(*file);
        traces.push_back(fn(in));
        unlink(path);
    }
    {
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        std::thread writer([&] {
            // Small, uneven writes: the reader sees short reads across the 8 KiB boundary.
            for (std::size_t at = 0; at < data.size();) {
                const std::size_t n = std::min<std::size_t>(at % 7 == 0 ? 1000 : 333, data.size() - at);
                at += static_cast<std::size_t>(write(fds[1], data.data() + at, n));
            }
            close(fds[1]);
        });
        TQzFdSource src(fds[0], TQzFdSource::fdOwned);
        TQzInputBuffer in;
        in.Bind(src);
        traces.push_back(fn(in));
        writer.join();
    }
    return traces;
}

std::string Bytes(std::size_t n) {
    std::string s(n, '\0');
    std::mt19937 rng(7);
    for (char& c : s) c = static_cast<char>(rng() & 0xFF);
    return s;
}

}  // namespace

TEST(ReaderInput, RandomReadsAndPushBacksAgreeWithTheBytesOnEverySource) {
    const std::string data = Bytes(3 * TQzInputBuffer::kReadSize + 517);
    auto script = [&](TQzInputBuffer& in) {
        std::mt19937 rng(11);
        std::string trace;
        std::size_t pos = 0;  // where the input must stand
        for (int step = 0; step < 4000 && pos < data.size(); ++step) {
            const int reads = static_cast<int>(rng() % 300);
            for (int i = 0; i < reads; ++i) {
                const int b = in.ReadByte();
                const int want = pos < data.size() ? static_cast<unsigned char>(data[pos]) : -1;
                if (b != want) return trace + " mismatch at " + std::to_string(pos);
                if (b >= 0) ++pos;
            }
            const std::size_t back = rng() % 9000;
            const std::size_t reach = std::min<std::size_t>(pos, TQzInputBuffer::kMaxPushBack);
            const std::size_t stepped = in.UnreadBytes(back);
            if (stepped != std::min(back, reach)) return trace + " unread " + std::to_string(stepped);
            pos -= stepped;
            if (in.Position() != pos) return trace + " position";
            trace += std::to_string(pos) + ",";
        }
        return trace;
    };
    const auto traces = ThroughEverySource(data, script);
    EXPECT_EQ(traces[0].find("mismatch"), std::string::npos) << traces[0].substr(traces[0].size() - 60);
    EXPECT_EQ(traces[0], traces[1]);
    EXPECT_EQ(traces[0], traces[2]);
}

TEST(ReaderInput, ParsingHelpersStraddlingTheBufferBoundary) {
    // Every token crosses byte 8192 in turn as the padding grows.
    for (std::size_t pad : {8180u, 8186u, 8190u, 8191u, 8192u}) {
        std::string data(pad, ' ');
        data += "12345678901-5-FfzZ<name>rest\r\n\xEF\xBB\xBFmore";
        auto script = [&](TQzInputBuffer& in) {
            std::string t;
            std::string skipped;
            in.CopyBytes(skipped, pad);
            t += std::to_string(in.ReadInteger()) + "|";              // eleven digits: nine count
            t += std::to_string(in.ReadInteger()) + "|";              // -5, the second "-" stays
            t += std::to_string(in.ReadByte()) + "|";                 // '-'
            int v = 0;
            t += in.ReadHexByte(v) ? std::to_string(v) + "|" : "nohex|";  // "Ff" = 255
            t += in.ReadHexByte(v) ? "hex|" : "nohex|";              // "zZ" is no hex: both pushed back
            t += std::to_string(in.ReadByte()) + "|";                 // 'z'
            t += std::to_string(in.ReadByte()) + "|";                 // 'Z'
            t += in.LookAhead("NAME>", 6) ? "look|" : "nolook|";
            t += std::to_string(in.ReadByte()) + "|";                 // '<' (look-ahead consumed nothing)
            std::u16string name = in.ReadUntil(u'>');
            t += std::string(name.begin(), name.end()) + "|";
            std::u16string none = in.ReadUntil(u'#');                 // CR first: all pushed back
            t += std::to_string(none.size()) + "|" + std::to_string(in.ReadByte()) + "|";
            for (int i = 0; i < 5; ++i) in.ReadByte();                // "est\r\n"
            t += in.HasUTF8Mark() ? "bom|" : "nobom|";
            t += in.HasUTF8Mark() ? "bom|" : "nobom|";
            t += std::to_string(in.ReadByte());
            return t;
        };
        const auto traces = ThroughEverySource(data, script);
        EXPECT_EQ(traces[0], "123456789|-5|45|255|nohex|122|90|look|60|name|0|114|bom|nobom|109") << pad;
        EXPECT_EQ(traces[1], traces[0]) << pad;
        EXPECT_EQ(traces[2], traces[0]) << pad;
    }
}

TEST(ReaderInput, Utf16UnitsAndHistory) {
    const std::string le("A\0\x20\x04" "B", 5);  // A, U+0420, then an odd byte
    TQzMemorySource mem(le);
    TQzInputBuffer in;
    in.Bind(mem);
    in.SetCharUnit(TQzCharUnit::cuUtf16LE);
    EXPECT_EQ(in.ReadChar(), 'A');
    EXPECT_EQ(in.ReadChar(), 0x0420);
    EXPECT_EQ(in.UnreadChars(1), 1);
    EXPECT_EQ(in.ReadChar(), 0x0420);
    EXPECT_EQ(in.ReadChar(), -1);  // the odd last byte is no unit
    EXPECT_EQ(in.CurrChar, -1);
    EXPECT_EQ(in.LastChar, 0x0420);
    EXPECT_EQ(in.LastLastChar, 0x0420);

    const std::string beBytes("\x04\x20", 2);
    TQzMemorySource be(beBytes);
    in.Bind(be);
    in.SetCharUnit(TQzCharUnit::cuUtf16BE);
    EXPECT_EQ(in.ReadChar(), 0x0420);
}

TEST(ReaderInput, PushBackNeverGoesBeforeTheFirstByte) {
    TQzMemorySource mem("abc");
    TQzInputBuffer in;
    in.Bind(mem);
    in.ReadByte();
    EXPECT_EQ(in.UnreadChars(5), 1);
    EXPECT_EQ(in.ReadInteger(), 0);  // no digits: nothing consumed
    EXPECT_EQ(in.ReadByte(), 'a');
    in.Finish();
    EXPECT_EQ(mem.Position(), 1u);  // a memory source stands behind the last byte consumed
}
