// Clipboard formats: the paste order, untrusted counts and headers, and round trips through every MIME type.
#include "editor/clipboard_formats.h"
#include "editor/rtf_edit.h"
#include "io/registry.h"
#include "editor_test_support.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>

#include <gtest/gtest.h>

#include <memory>

namespace lumvex {
namespace {

// offer turns a letter string into a clipboard offer with one letter per format: s XStyles, x
// XFormat, n Native, h Html, r Rtf, t Text, i Image. Read top to bottom, the table gives the
// priority XStyles, XFormat, Native, RTF, HTML, Text, Image, with each option removing a source.
TEST(ClipboardFormats, PasteOrder) {
    using S = TQzPasteSource;
    auto offer = [](const char* kinds) {
        TQzClipboardOffer o;
        const std::string k(kinds);
        o.XStyles = k.find('s') != std::string::npos;
        o.XFormat = k.find('x') != std::string::npos;
        o.Native = k.find('n') != std::string::npos;
        o.Html = k.find('h') != std::string::npos;
        o.Rtf = k.find('r') != std::string::npos;
        o.Text = k.find('t') != std::string::npos;
        o.Image = k.find('i') != std::string::npos;
        return o;
    };
    const struct {
        const char* kinds;
        TQzClipboardOptions options;
        S source;
    } cases[] = {
        {"sxnhrti", 0, S::XStyles},
        {"xnhrti", 0, S::XFormat},
        {"nhrti", 0, S::Native},
        {"xnhrt", qzcoDontPasteZVN, S::Rtf},             // RTF beats HTML unless asked otherwise
        {"hrt", qzcoPasteHTMLWhenAvailable, S::Html},
        {"hrt", qzcoDontPasteRTF, S::Html},
        {"ht", 0, S::Html},
        {"ht", qzcoDontPasteHTML, S::Text},
        {"ti", 0, S::Text},
        {"ti", qzcoDontPasteUNICODE | qzcoDontPasteANSI, S::Image},
        {"i", qzcoDontPasteGraphics, S::None},
        {"", 0, S::None},
    };
    for (const auto& c : cases) EXPECT_EQ(QzChoosePasteSource(offer(c.kinds), c.options), c.source) << c.kinds;
    // HTML is offered but no HTML reader is available, so the choice falls through to Text.
    TQzClipboardOffer noReader = offer("ht");
    noReader.HtmlReader = false;
    EXPECT_EQ(QzChoosePasteSource(noReader, 0), S::Text);
}

TEST(ClipboardFormats, ReaderAndWriterOptions) {
    TQzPasteContext c;
    // With a default context the string holds four flags, each ending in a comma.
    EXPECT_EQ(QzPasteReaderOptions(c), "-WaitForFragment,-novariables,-dontnesttable,-clipboardoperation,");
    c.ClipboardLoadFormat = "-x,";
    c.Options = qzcoDontPasteGraphics | qzcoAlsoPasteRTFVariables | qzcoPasteAsNestedTable | qzcoDontPasteFonts |
                qzcoDontPasteFontSizes;
    c.AtMergeField = true;
    c.PlainText = true;
    // ClipboardLoadFormat "-x," is put first verbatim, and the flags follow in a fixed order.
    EXPECT_EQ(QzPasteReaderOptions(c),
              "-x,-WaitForFragment,-noimages,-nomergefields,-ignorefonts,-ignorefontsize,-inheritparattr,-clipboardoperation,");
    EXPECT_EQ(QzCopyWriterOptions(qzcoDontCopyImages | qzcoAlwaysEmbed), "-noimages,-alwaysembed,");
}

TEST(ClipboardFormats, CountsAndHeadersFromOutsideAreChecked) {
    // The packed form carries a count before the text.
    const std::string packed = QzPackXFormat("<!Zorvane_Format>");
    ASSERT_TRUE(QzUnpackXFormat(packed));
    EXPECT_EQ(*QzUnpackXFormat(packed), "<!Zorvane_Format>");
    std::string lying = packed;
    // Overwriting byte 1 makes the count exceed the data, so unpacking refuses. The two-byte input
    // is refused too.
    lying[1] = '\x7F';  // a count far past the data
    EXPECT_FALSE(QzUnpackXFormat(lying));
    EXPECT_FALSE(QzUnpackXFormat("\x01\x00"));
    // Four zero bytes give a zero count, so the result is empty and "tail" is ignored.
    EXPECT_EQ(*QzUnpackXFormat(std::string("\0\0\0\0tail", 8)), "");

    const std::string html = QzMakeHtmlClipboard("<p>Hi</p>");
    EXPECT_EQ(html.substr(0, 23), "Version:1.0\nStartHTML:0");
    EXPECT_NE(html.find("<meta charset='utf-8'><p>Hi</p>"), std::string::npos);
    EXPECT_EQ(QzHtmlFromClipboard(html), "<p>Hi</p>");
    // Input without a header is returned unchanged.
    EXPECT_EQ(QzHtmlFromClipboard("<b>plain</b>"), "<b>plain</b>");
    // Offsets past the data are cut to it, reversed ones ignored.
    EXPECT_EQ(QzHtmlFromClipboard("Version:1.0\nStartHTML:0000000054\nEndHTML:0000099999\nxx<i>x</i>"), "<i>x</i>");
    // StartHTML 50 is after EndHTML 10, so the offsets are ignored and the whole input comes back.
    const std::string reversed = "Version:1.0\nStartHTML:0000000050\nEndHTML:0000000010\n";
    EXPECT_EQ(QzHtmlFromClipboard(reversed), reversed);

    // The parts are packed with a leading "##". Unpacking yields the paragraph attributes and the
    // style name.
    const auto styles = QzUnpackXStyles(QzPackXStyles({"##", "IndentLeft=100", "Heading 1"}));
    ASSERT_TRUE(styles);
    EXPECT_EQ(styles->ParAttr, "IndentLeft=100");
    EXPECT_EQ(styles->StyleName, "Heading 1");
    EXPECT_FALSE(QzUnpackXStyles("no separators"));
}

// Copies "bold" out of a small document and pastes it into another in one MIME type at a time.
TEST(ClipboardFormats, RoundTripThroughEachMimeType) {
    // In kSmallRtf's text "Hello bold world", offset 6 with length 4 selects "bold".
    test::TempFiles files;
    TQzCustomRtfEdit source;
    ASSERT_TRUE(source.LoadFromFile(files.Write("a.rtf", test::kSmallRtf)));
    source.SetSelection(6, 4);
    ASSERT_EQ(source.SelText(), "bold");
    std::unique_ptr<QMimeData> all(source.CreateMimeData());
    // A format missing from the copy is accepted only if no writer exists for it in this build.
    for (const char* mime : {kQzMimeXFormat, kQzMimeNative, kQzMimeRtf, kQzMimeRtfAlt, kQzMimeHtml, kQzMimeText}) {
        if (!all->hasFormat(mime)) {
            // Every format with a writer in this build is written.
            const std::string name = QzClipbrdFormatName(mime);
            EXPECT_FALSE(QzEnviromentOf(source.RTFData()).GetWriterClass(name, {})) << "copy wrote no " << mime;
            continue;
        }
        // Each format is pasted alone into "AB" at position 1, so success reads "AboldB", and Undo
        // must bring back "AB".
        QMimeData one;
        one.setData(mime, all->data(mime));
        TQzCustomRtfEdit target;
        ASSERT_TRUE(target.SetAsString("{\\rtf1 AB\\par}", "RTF"));
        target.SetSelection(1, 0);
        EXPECT_TRUE(target.InsertMimeData(one)) << mime;
        EXPECT_EQ(target.Text().left(6), "AboldB") << mime;
        EXPECT_TRUE(target.Modified());
        EXPECT_TRUE(target.Undo()) << mime;
        EXPECT_EQ(target.Text().left(2), "AB") << mime;
    }
    // The system clipboard carries the same.
    ASSERT_TRUE(source.CopyToClipboard());
    // A fresh, empty editor, so the pasted text starts the document.
    TQzCustomRtfEdit target;
    ASSERT_TRUE(target.PasteFromClipboard());
    EXPECT_TRUE(target.Text().startsWith("bold"));
}

// Both RTF and text are offered. RTF wins until qzcoDontPasteRTF is set, after which the text is
// used. SelectAll makes each paste replace the previous content.
TEST(ClipboardFormats, PastePriorityAndRefusals) {
    QMimeData both;
    both.setData(kQzMimeRtf, "{\\rtf1 fromrtf}");
    both.setText("fromtext");
    TQzCustomRtfEdit e;
    ASSERT_TRUE(e.InsertMimeData(both));
    EXPECT_TRUE(e.Text().startsWith("fromrtf"));
    e.ClipboardOptions |= qzcoDontPasteRTF;
    e.SelectAll();
    ASSERT_TRUE(e.InsertMimeData(both));
    EXPECT_TRUE(e.Text().startsWith("fromtext"));
    // A lying count falls back to the plain native form, or refuses without it.
    QMimeData lying;
    // The first two bytes claim far more data than "short", and with no native form offered, the
    // paste is refused.
    lying.setData(kQzMimeXFormat, QByteArray("\xFF\xFF\x00\x00short", 9));
    EXPECT_FALSE(e.InsertMimeData(lying));
    // Text is cut at the first zero character; read-only and a refusing BeforeChange paste nothing.
    QMimeData zero;
    zero.setText(QString("keep") + QChar(0) + "drop");
    e.SelectAll();
    ASSERT_TRUE(e.InsertMimeData(zero));
    EXPECT_TRUE(e.Text().startsWith("keep"));
    EXPECT_FALSE(e.Text().contains("drop"));
    const QString before = e.Text();
    e.BeforeChange = [](TQzCustomRtfEdit&) { return false; };
    EXPECT_FALSE(e.InsertMimeData(both));
    // The hook is removed before the read-only check, so that refusal comes from read-only alone.
    e.BeforeChange = nullptr;
    e.SetReadonly(true);
    EXPECT_FALSE(e.InsertMimeData(both));
    EXPECT_EQ(e.Text(), before);
}

TEST(ClipboardFormats, ImagePastesAsPicture) {
    // A 4×3 red image. The output is searched for an RTF picture group, and the first 300
    // characters are printed on failure.
    QImage img(4, 3, QImage::Format_RGB32);
    img.fill(Qt::red);
    QMimeData m;
    m.setImageData(img);
    TQzCustomRtfEdit e;
    ASSERT_TRUE(e.InsertMimeData(m));
    EXPECT_TRUE(e.Modified());
    const std::string rtf = e.AsString("RTF");
    EXPECT_NE(rtf.find("\\pict"), std::string::npos) << rtf.substr(0, 300);
}

}  // namespace
}  // namespace lumvex
