// Sections and page layout: routing between section and header, pixels, defaults, ids and the section text form.
#include <gtest/gtest.h>

#include "base/errors.h"
#include "doc_test_util.h"

namespace lumvex {
namespace {

// Combines gtest with DocFixture, which gives each test doc, body and AddPar.
class SectionsTest : public ::testing::Test, public testutil::DocFixture {};

TEST_F(SectionsTest, HeaderDefaultsAndPaperTable) {
    // A fresh header holds letter size, 12240 x 15840 twips, which is 8.5 x 11 inches at 1440
    // twips per inch.
    TTextHeader& h = doc.Header();
    EXPECT_EQ(h.PageWidth(), 12240);
    EXPECT_EQ(h.PageHeight(), 15840);
    EXPECT_EQ(h.LeftMargin(), 1880);
    EXPECT_EQ(h.TopMargin(), 1440);
    EXPECT_EQ(h.MarginHeader(), 720);
    EXPECT_EQ(h.DefaultTabstop(), 720);
    EXPECT_EQ(h.select() & 0xF, 0xFu);
    // qz_DinA4 sets 11906 x 16838 twips, which is 210 x 297 mm rounded to whole twips.
    h.SetPageSize(qz_DinA4);
    EXPECT_EQ(h.PageWidth(), 11906);
    EXPECT_EQ(h.PageHeight(), 16838);
    h.SetPageSize(qz_Custom);  // keeps the size
    EXPECT_EQ(h.PageWidth(), 11906);
    // Widths are clamped at 14400000 twips, which is 10000 inches.
    h.SetPageWidth(20000000);
    EXPECT_EQ(h.PageWidth(), 14400000);
    // Landscape swaps the logical sides, so the width now reports the stored height of 16838.
    h.SetLandscape(true);
    EXPECT_EQ(h.PageWidth(), 16838);  // logical width in landscape
    // Clear restores every default and turns landscape off.
    h.Clear();
    EXPECT_EQ(h.PageWidth(), 12240);
    EXPECT_FALSE(h.Landscape());
}

// A new section selects nothing, so its setters write to the header and its getters read from it.
TEST_F(SectionsTest, ValuesRouteBySelectMask) {
    TQzRTFSectionProps* s = doc.AddSectionProps();
    EXPECT_EQ(s->select(), 0u);
    s->SetPageWidth(9999);  // not selected: goes to the header
    EXPECT_EQ(doc.Header().PageWidth(), 9999);
    EXPECT_EQ(s->PageWidth(), 9999);
    s->SetSelect(qzsec_Margins);
    s->SetLeftMargin(100);
    EXPECT_EQ(s->LeftMargin(), 100);
    EXPECT_EQ(doc.Header().LeftMargin(), 1880);
    // While Locked, writes go to the header even for selected groups, but reads still return the
    // section's own stored value.
    s->Locked = true;
    s->SetLeftMargin(200);  // a locked section forwards every write
    EXPECT_EQ(doc.Header().LeftMargin(), 200);
    EXPECT_EQ(s->LeftMargin(), 100);
    // Recalculating a section never writes into the header.
    s->Locked = false;
    doc.Header().Layout.marg_header = 100;
    s->SetSelect(0);
    // With an empty select, recalculating the section leaves the header's marg_header as it was.
    // Only the header's own RecalcLayout recomputes it.
    s->RecalcLayout(true);
    EXPECT_EQ(doc.Header().Layout.marg_header, 100);
    doc.Header().RecalcLayout(true);
    EXPECT_EQ(doc.Header().Layout.marg_header, 254);
}

TEST_F(SectionsTest, IdsStayUniqueWhenNamedByAFile) {
    // Id 0 maps to the header.
    EXPECT_EQ(doc.GetSectionProps(0), &doc.Header());
    // GetSectionProps creates a missing id on request, starting from the header's values, and
    // later calls return the same object.
    TQzRTFSectionProps* seven = doc.GetSectionProps(7);
    EXPECT_EQ(seven->SectionID(), 7);
    EXPECT_EQ(seven->PageWidth(), doc.Header().PageWidth());
    EXPECT_EQ(doc.GetSectionProps(7), seven);
    // Automatic ids continue above the highest id in use, so an id 7 named by a file makes the
    // next one 8.
    EXPECT_EQ(doc.AddSectionProps()->SectionID(), 8);  // never 1 after 7 was named... nor a duplicate
    // Deleting one keeps the others found by id.
    TQzRTFSectionProps* nine = doc.AddSectionProps();
    // After 8 is deleted, 7 and 9 are still found by id, and GetSectionProps(8) creates a fresh
    // section, leaving three in all.
    doc.DeleteSectionProps(8);
    EXPECT_EQ(doc.FindSectionProps(8), nullptr);
    EXPECT_EQ(doc.FindSectionProps(9), nine);
    EXPECT_EQ(doc.GetSectionProps(7), seven);
    EXPECT_EQ(doc.GetSectionProps(8)->SectionID(), 8);
    EXPECT_EQ(doc.SectionPropertyCount(), 3);
    // GetSectionProperty takes a list index, not an id. Index 5 lies past the three entries and
    // throws Error.
    EXPECT_THROW(doc.GetSectionProperty(5), Error);
    try {
        doc.GetSectionProperty(-1);
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Wrong index in GetSectionProperty!\r(Hint: Use GetSectionProps() with par.SectionID)");
    }
    TParagraph* p = AddPar(body, u"x");
    // StartNewSection marks the paragraph with paprNewSection and gives it the new id, and the
    // section records that paragraph.
    TQzRTFSectionProps* s = doc.StartNewSection(p);
    EXPECT_TRUE(p->HasProp(paprNewSection));
    EXPECT_EQ(p->SectionID, s->SectionID());
    EXPECT_EQ(s->UsedByPar(), p);
    // This footer is bound to the new section's id. With the cursor inside it, GetLogicalPageProps
    // resolves to that section.
    TQzRTFDataBlock* foot = doc.Append(qzIsFooter, qzraOnAllPages, u"", s->SectionID());
    doc.Cursor().SetRTFData(foot);
    doc.Cursor().SetPosition(foot->FirstPar(), 0);
    EXPECT_EQ(doc.GetLogicalPageProps(), s);
    // ClearSectionProps removes every section and resets the paragraph's mark and id.
    doc.ClearSectionProps();
    EXPECT_FALSE(p->HasProp(paprNewSection));
    EXPECT_EQ(p->SectionID, 0);
    EXPECT_EQ(doc.SectionPropertyCount(), 0);
}

TEST_F(SectionsTest, SetPageWHToleranceAndNotification) {
    TTextHeader& h = doc.Header();
    // 12250 is 10 twips from 12240. With tolerance 20 the size counts as unchanged and the call
    // returns false; with tolerance 5 the new size is applied and the call returns true.
    h.SetPageWidth(12250);
    EXPECT_FALSE(h.SetPageWH(12240, 15840, -1, -1, -1, -1, 20));
    EXPECT_EQ(h.PageWidth(), 12250);
    EXPECT_TRUE(h.SetPageWH(12240, 15840, -1, -1, -1, -1, 5));
    EXPECT_EQ(h.PageWidth(), 12240);
    // 21 / 2.54 * 1440 = 11905.5, which rounds to 11906. The 2 cm margin gives 1133.9, which
    // rounds to 1134.
    EXPECT_TRUE(h.SetPageWHCentimeter(21.0, 29.7, 2.0, -1, -1, -1));
    EXPECT_EQ(h.PageWidth(), 11906);
    EXPECT_EQ(h.LeftMargin(), 1134);
}

TEST_F(SectionsTest, PixelsInSixtyFourBits) {
    // 14400000 * 9600 is about 1.38e11, far past 32 bits; divided by 1440 it gives 96000000.
    // Likewise -15 * 96 / 1440 = -1.
    EXPECT_EQ(QzTwipsToPixels(14400000, 9600), 96000000);  // the product exceeds 32 bits
    EXPECT_EQ(QzTwipsToPixels(1440, 96), 96);
    EXPECT_EQ(QzTwipsToPixels(-15, 96), -1);
    TTextHeader& h = doc.Header();
    h.SetPageWidth(14400000);
    h.RecalcLayout(true);
    // RecalcLayout fills the pixel layout from the twip values, using the props' horizontal
    // resolution.
    EXPECT_EQ(h.LayoutPIX.paperw, QzTwipsToPixels(14400000, doc.RTFProps()->XPixelsPerInch()));
    EXPECT_GT(h.papWidth, 0);
}

TEST_F(SectionsTest, TextForm) {
    TQzRTFSectionProps* s = doc.AddSectionProps();
    s->SetSelect(qzsec_Margins | qzsec_ResetPageNumber);
    s->SetLeftMargin(100);
    // Only selected groups are written. The margin group lists all six margin keys, taking the
    // unset ones from the header, and then comes resetpagnum.
    EXPECT_EQ(s->AGetQzSS(), "margr:1880;margl:100;margt:1440;margb:1440;marg_header:720;marg_footer:720;resetpagnum:1;");
    TQzRTFSectionProps* t = doc.AddSectionProps();
    // Keys match without regard to case and unknown keys are skipped. Each recognised key selects
    // its group, so select is rebuilt from the text.
    t->ASetQzSS("PAPERW:5000;paperh:6000;landscape:0;unknown:3;resetpagnum:1;deftabstop:360;");
    EXPECT_EQ(t->select(), qzsec_PageSize | qzsec_TabDefault | qzsec_ResetPageNumber);
    EXPECT_EQ(t->PageWidth(), 5000);
    EXPECT_EQ(t->DefaultTabstop(), 360);
    // A second call replaces the selection: resetpagnum:0 clears its bit, and the missing tab key
    // drops TabDefault.
    t->ASetQzSS("paperw:5000;resetpagnum:0;");
    EXPECT_EQ(t->select(), qzsec_PageSize);
    // Round trip through the text form.
    TQzRTFSectionProps* u = doc.AddSectionProps();
    u->ASetQzSS(s->AGetQzSS());
    EXPECT_EQ(u->AGetQzSS(), s->AGetQzSS());
    // The header's text starts with its page-size group, beginning with landscape.
    EXPECT_EQ(doc.Header().AGetQzSS().rfind("landscape:0;paperw:12240;paperh:15840;margr:1880;", 0), 0u);
}

TEST(DocumentVariables, StreamFormByteForByte) {
    TQzRTFExtraDataItem it;
    it.FMode = qzxData;
    it.FData = {0xAA, 0xBB, 0xCC};
    std::string out;
    // Only items in qzxData mode are written. The result is compared byte for byte with an 11-byte
    // expectation.
    ASSERT_TRUE(it.SaveToStream(out));
    const std::string expected("\x28\x45\x30\x00\x03\x00\x00\x00\xAA\xBB\xCC", 11);
    EXPECT_EQ(out, expected);
    TQzRTFExtraDataItem back;
    size_t pos = 0;
    // LoadFromStream moves pos past everything it consumed.
    EXPECT_EQ(back.LoadFromStream(out, pos), TQzExtraDataLoad::ok);
    EXPECT_EQ(back.FData, it.FData);
    EXPECT_EQ(pos, out.size());
    struct Case { std::string bytes; TQzExtraDataLoad result; };
    const Case cases[] = {
        {std::string("\x28\x45\x30\x01\x03\x00\x00\x00\xAA\xBB\xCC", 11), TQzExtraDataLoad::empty},  // other marker
        {std::string("\x28\x45\x30\x00\x00\x00\x00\x00", 8), TQzExtraDataLoad::empty},               // length 0
        {std::string("\x28\x45\x30\x00\x09\x00\x00\x00\xAA", 9), TQzExtraDataLoad::truncated},
        {std::string("\x28\x45\x30\x00\xFF\xFF\xFF\x7F", 8), TQzExtraDataLoad::tooLarge},
        {std::string("\x28\x45", 2), TQzExtraDataLoad::empty},
    };
    // Every failing input leaves FData cleared, whatever the result, even though FData held a byte
    // before the call.
    for (const Case& c : cases) {
        size_t p = 0;
        back.FData = {1};
        EXPECT_EQ(back.LoadFromStream(c.bytes, p), c.result);
        EXPECT_TRUE(back.FData.empty());
    }
    TQzRTFExtraDataItem text;
    std::string none;
    // A default item is not in data mode, so saving writes nothing yet still reports success.
    EXPECT_TRUE(text.SaveToStream(none));
    EXPECT_TRUE(none.empty());  // only data items are written
}

// Was: 3,000,000 bytes saved, loaded back as empty without a word. Both sides share one limit now.
TEST(DocumentVariables, LargeDataSurvivesItsStreamForm) {
    TQzRTFExtraDataItem it;
    it.FMode = qzxData;
    it.FData.assign(3000000, 0x5A);
    std::string out;
    // 3000000 bytes lie within the limit that saving and loading share, so loading returns ok with
    // every byte.
    ASSERT_TRUE(it.SaveToStream(out));
    TQzRTFExtraDataItem back;
    size_t pos = 0;
    EXPECT_EQ(back.LoadFromStream(out, pos), TQzExtraDataLoad::ok);
    EXPECT_EQ(back.FData.size(), 3000000u);
}

TEST(DocumentVariables, NamesAndDisplay) {
    TQzRTFExtraDataCollection vars;
    // Setting an empty value adds no entry.
    vars.SetString(u"Title", u"");
    EXPECT_EQ(vars.Count(), 0);  // an empty value creates nothing
    // Names match without regard to case, and the second call adds "B" to the existing "A".
    vars.AddString(u"Title", u"A", false);
    vars.AddString(u"title", u"B", true);
    EXPECT_EQ(testutil::U8(vars.GetString(u"TITLE")), "AB");
    // With true, the prefix "tit" finds Title, which counts as standard RTF info.
    EXPECT_TRUE(vars.FindVar(u"tit", true)->IsStandardRTFInfo());
    EXPECT_EQ(testutil::U8(vars.Item(0)->GetDisplayName()), "Title= \"AB\"");
    // A stream item displays as its name plus a byte count, or plus "<empty>".
    TQzRTFExtraDataItem* d = vars.AddStreamItem(u"Blob");
    EXPECT_EQ(testutil::U8(d->GetDisplayName()), "Blob <empty>");
    d->FData = {1, 2};
    EXPECT_EQ(testutil::U8(d->GetDisplayName()), "Blob (2 Bytes)");
    EXPECT_FALSE(d->IsStandardRTFInfo());
    EXPECT_EQ(vars.GetVarItem(u"blob"), d);
}

}  // namespace
}  // namespace lumvex
