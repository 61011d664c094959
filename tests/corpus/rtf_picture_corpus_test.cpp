// Every picture of the RTF corpus survives RTF -> RTF: the same number of picture groups with the
// same bytes, found by a scan of the files that does not use the reader.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "io/rtf_tokenizer.h"
#include "support/corpus.h"
#include "support/rtf_round_trip.h"

namespace lumvex {
namespace {

// The bytes of each picture group outside "\nonshppict" alternatives, in file order.
std::vector<std::string> PictureBytes(const std::string& rtf) {
    std::vector<std::string> out;
    TRtfTokenizer tok(rtf);
    int depth = 0, pictDepth = -1, skipDepth = -1, propDepth = -1;
    std::string bytes;
    int nibble = -1;
    for (int guard = 0; guard < 100000000; ++guard) {
        const TRtfToken t = tok.Next();
        if (t.Kind == rtkEnd) break;
        if (t.Kind == rtkGroupOpen) {
            ++depth;
        } else if (t.Kind == rtkGroupClose) {
            if (depth == pictDepth) {
                out.push_back(bytes);
                pictDepth = -1;
            }
            if (depth == skipDepth) skipDepth = -1;
            if (depth == propDepth) propDepth = -1;
            --depth;
        } else if (t.Kind == rtkControlWord) {
            if (t.Name() == "nonshppict" && skipDepth < 0) skipDepth = depth;
            // The picture's own property groups hold no picture bytes.
            if ((t.Name() == "blipuid" || t.Name() == "picprop") && pictDepth >= 0 && propDepth < 0) propDepth = depth;
            if (t.Name() == "pict" && pictDepth < 0 && skipDepth < 0) {
                pictDepth = depth;
                bytes.clear();
                nibble = -1;
            }
        } else if (t.Kind == rtkBinary && pictDepth >= 0 && propDepth < 0) {
            bytes += t.Data;
        } else if (t.Kind == rtkText && pictDepth >= 0 && propDepth < 0) {
            for (char c : t.Data) {
                const int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
                if (v < 0) continue;
                if (nibble < 0) nibble = v;
                else bytes.push_back(static_cast<char>(nibble * 16 + v)), nibble = -1;
            }
        }
    }
    return out;
}

TEST(RtfPictureCorpus, EveryPictureKeepsItsBytes) {
    const auto files = test::CorpusFiles("rtf", ".rtf");
    if (files.empty()) GTEST_SKIP() << "no RTF corpus";
    int pictures = 0;
    for (const auto& f : files) {
        SCOPED_TRACE(f.filename().string());
        std::ifstream file(f, std::ios::binary);
        const std::string rtf{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        std::vector<std::string> before = PictureBytes(rtf);
        std::erase_if(before, [](const std::string& b) { return b.empty(); });  // empty groups show nothing
        test::TRoundTripDoc d;
        ASSERT_TRUE(test::ReadRtf(d.doc, rtf));
        const std::vector<std::string> after = PictureBytes(test::WriteRtf(d.doc));
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < before.size(); ++i) EXPECT_TRUE(after[i] == before[i]) << "picture " << i;
        pictures += static_cast<int>(before.size());
    }
    EXPECT_GT(pictures, 50);
}

}  // namespace
}  // namespace lumvex
