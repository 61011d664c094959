// Editing engine: key scripts (typing, Enter, page breaks, deletes, moves) on small documents,
// position <-> point round trips, incremental against full reformat, several views, protection.
#include <random>

#include "base/errors.h"
#include "document/char_attr.h"
#include "document/cursor.h"
#include "document/text_obj.h"
#include "layout/paint_engine.h"
#include "layout_test_util.h"

namespace lumvex::layouttest {
namespace {

bool IsTextParagraph(const TParagraph* p) {
    return p->ParagraphType() != qzIsTable && p->ParagraphType() != qzIsTableRow;
}

// The body as text: paragraphs joined by "|", cell paragraphs in [ ], "^" at the cursor,
// "{" and "}" around the selection.
std::string Show(TQzRTFDataCollection& doc) {
    TQzRTFDataCursor& c = doc.Cursor();
    int sp = 0, ep = 0;
    TParagraph* s = c.IsSelected(true) ? c.GetBlockStart(sp) : nullptr;
    TParagraph* e = s ? c.GetBlockEnd(ep) : nullptr;
    std::string out;
    bool first = true;
    for (TParagraph* p = doc.Body()->FirstParOrNull(); p; p = p->GetNext()) {
        if (!IsTextParagraph(p)) continue;
        if (!first) out += "|";
        first = false;
        const bool cell = p->Cell() != nullptr;
        if (cell) out += "[";
        for (int i = 0; i <= p->CharCount(); ++i) {
            if (p == s && i == sp) out += "{";
            if (p == e && i == ep) out += "}";
            if (p == c.active_paragraph && i == c.active_posinpar) out += "^";
            if (i < p->CharCount()) out += Utf16ToUtf8(std::u16string(1, p->CharAt(i)));
        }
        if (cell) out += "]";
    }
    return out;
}

// A key script: plain text is typed with InputString (control characters act as keys), and
// {Name} runs a command: moves (shift+ with "S"), {CtrlDel}, {CtrlBS}.
void Keys(TQzRTFEnginePaint& e, std::u16string_view script) {
    static const std::pair<std::u16string_view, TQzMoveMode> moves[] = {
        {u"LStart", qzmLStart}, {u"LEnd", qzmLEnd}, {u"Home", qzmHome}, {u"End", qzmEnd}, {u"Left", qzmCLeft},
        {u"Right", qzmCRight}, {u"Up", qzmCUp}, {u"Down", qzmCDown}, {u"WLeft", qzmWLeft}, {u"WRight", qzmWRight},
        {u"SelStart", qzmStartOfSelection}, {u"SelEnd", qzmEndOfSelection}, {u"RowUp", qzmRowUp},
        {u"RowDown", qzmRowDown}, {u"ColLeft", qzmColumnLeft}, {u"ColRight", qzmColumnRight},
        {u"TableUp", qzmTableUp}, {u"TableDown", qzmTableDown}, {u"PgUp", qzmPagUp}, {u"PgDown", qzmPagDown},
        {u"FieldStart", qzmFieldStart}, {u"FieldEnd", qzmFieldEnd},
    };
    size_t i = 0;
    while (i < script.size()) {
        if (script[i] != u'{') {
            size_t j = script.find(u'{', i);
            if (j == std::u16string_view::npos) j = script.size();
            e.InputString(script.substr(i, j - i));
            i = j;
            continue;
        }
        const size_t close = script.find(u'}', i);
        std::u16string_view cmd = script.substr(i + 1, close - i - 1);
        i = close + 1;
        if (cmd == u"CtrlDel") { e.DeleteWord(true); continue; }
        if (cmd == u"CtrlBS") { e.DeleteWord(false); continue; }
        const bool shift = cmd.size() > 1 && cmd[0] == u'S' && cmd[1] >= u'A' && cmd[1] <= u'Z' && cmd != u"SelStart" && cmd != u"SelEnd";
        if (shift) cmd.remove_prefix(1);
        bool found = false;
        for (const auto& [name, mode] : moves)
            if (name == cmd) {
                e.c_move(mode, shift);
                found = true;
            }
        ASSERT_TRUE(found) << Utf16ToUtf8(std::u16string(cmd));
    }
}

struct TEngineDoc;
TQzTextObj* AddField(TEngineDoc& d, int nr, int at, std::u16string_view inner, bool editable,
                     TQzTextObjType type = qzobjMergeField);

struct TEngineDoc : TDoc {
    std::unique_ptr<TQzRTFEnginePaint> engine;
    explicit TEngineDoc(const std::vector<std::u16string>& texts) {
        Set(texts);
        engine = std::make_unique<TQzRTFEnginePaint>(*doc);
        engine->SetWindowSize(800, 600);
        engine->ReformatAll(true);
    }
    void Caret(int par, int pos) {
        TParagraph* p = doc->Body()->FirstPar();
        for (int i = 0; i < par; ++i) p = p->GetNext();
        doc->Cursor().MoveTo(p, pos);
    }
    TParagraph* Par(int nr) {
        TParagraph* p = doc->Body()->FirstPar();
        for (int i = 0; i < nr && p; ++i) p = p->GetNext();
        return p;
    }
};

TEST(EngineKeys, ScriptsOnPlainParagraphs) {
    struct Case {
        std::vector<std::u16string> pars;
        int par, pos;
        std::u16string script;
        std::string want;
    };
    const Case cases[] = {
        {{u"abc"}, 0, 1, u"xy", "axy^bc"},
        {{u"abc"}, 0, 3, u"de\b", "abcd^"},                 // two letters and Backspace in one call
        {{u"abcd"}, 0, 2, u"\r", "ab|^cd"},                 // Enter in the middle of a word
        {{u"ab", u"cd"}, 1, 0, u"\b", "ab^cd"},             // Backspace at a paragraph start joins
        {{u"ab", u"cd"}, 0, 2, u"\x7f", "ab^cd"},           // Delete at a paragraph end joins
        {{u"ab", u"cd"}, 1, 2, u"\x7f", "ab|cd^"},          // Delete at the end of the text: nothing
        {{u"ab", u"cd"}, 0, 0, u"\b", "^ab|cd"},            // Backspace at the start: nothing
        {{u"ab", u"", u"cd"}, 1, 0, u"\b", "ab^|cd"},       // an empty paragraph goes
        {{u"ab", u"", u"cd"}, 1, 0, u"\x7f", "ab|^cd"},
        {{u"abc"}, 0, 1, u"\r\r", "a||^bc"},
        {{u"one two three"}, 0, 4, u"{CtrlDel}", "one ^three"},
        {{u"one two three"}, 0, 8, u"{CtrlBS}", "one ^three"},
        {{u"one two"}, 0, 7, u"{CtrlBS}{CtrlBS}", "^"},
        {{u"ab", u"cd"}, 0, 1, u"{SRight}{SRight}{SRight}x", "ax^d"},  // typing replaces a selection over a break
        {{u"abc"}, 0, 0, u"{SEnd}\b", "^"},
        {{u"a\U0001F600b"}, 0, 3, u"\b", "a^b"},              // a surrogate pair goes whole
        {{u"a\U0001F600b"}, 0, 1, u"\x7f", "a^b"},
        {{u"ab cd"}, 0, 0, u"{WRight}x", "ab x^cd"},
        {{u"ab cd"}, 0, 5, u"{WLeft}x", "ab x^cd"},
        {{u"ab", u"cd"}, 1, 1, u"{Home}x{End}y", "x^ab|cdy^"},
        {{u"ab"}, 0, 1, u"\x01\x02\x1b\t", "a\t^b"},            // no control characters but tab
    };
    for (const Case& k : cases) {
        TEngineDoc d(k.pars);
        d.Caret(k.par, k.pos);
        Keys(*d.engine, k.script);
        // Only the final caret counts: earlier "^" marks are gone from Show.
        std::string want = k.want;
        if (std::count(want.begin(), want.end(), '^') > 1) want.erase(want.find('^'), 1);
        EXPECT_EQ(Show(*d.doc), want) << Utf16ToUtf8(k.script);
    }
}

TEST(EngineKeys, EnterKeepsParagraphPropertiesAndPageBreakSplits) {
    TEngineDoc d({u"abcd"});
    d.Par(0)->ASet(QzAT_IndentLeft, 720);
    d.Caret(0, 2);
    d.engine->InputString(u"\r");
    ASSERT_NE(d.Par(1), nullptr);
    EXPECT_EQ(d.Par(1)->AGetDef(QzAT_IndentLeft, 0), 720);
    d.engine->InputString(u"\f");
    EXPECT_EQ(Show(*d.doc), "ab||^cd");
    EXPECT_TRUE(d.Par(2)->HasProp(paprNewPage));
    EXPECT_EQ(d.engine->Layout().PageCount(), 2);
    // Delete before a paragraph that starts a page removes only the break.
    d.Caret(1, 0);
    d.engine->InputString(u"x\x7f");
    EXPECT_EQ(Show(*d.doc), "ab|x^|cd");
    EXPECT_FALSE(d.Par(2)->HasProp(paprNewPage));
    EXPECT_EQ(d.engine->Layout().PageCount(), 1);
}

TEST(EngineKeys, EmptyParagraphPassesItsPageBreakOn) {
    TEngineDoc d({u"ab", u"", u"cd"});
    d.Par(1)->IncludeProp(paprNewPage);
    d.Par(1)->ASet(QzAT_COLUMNS, 2);
    d.engine->ReformatAll(true);
    d.Caret(1, 0);
    d.engine->InputString(u"\b");
    EXPECT_EQ(Show(*d.doc), "ab^|cd");
    EXPECT_TRUE(d.Par(1)->HasProp(paprNewPage));
    EXPECT_EQ(d.Par(1)->AGetDef(QzAT_COLUMNS, 0), 2);
    EXPECT_EQ(d.engine->Layout().PageCount(), 2);
}

TEST(EngineKeys, EnterOnEmptyNumberedParagraphRemovesTheNumber) {
    struct Case {
        int left, first;
        bool hasLeft, hasFirst;
        int wantLeft;
    };
    for (const Case& k : {Case{360, 360, true, false, 0}, Case{720, -360, true, false, 360}}) {
        TEngineDoc d({u"item", u""});
        TParagraph* p = d.Par(1);
        p->ASet(QzAT_NumberStyle, 1);
        p->ASet(QzAT_NumberLevel, 1);
        p->ASet(QzAT_IndentLeft, k.left);
        p->ASet(QzAT_IndentFirst, k.first);
        d.Caret(1, 0);
        d.engine->InputString(u"\r");
        EXPECT_EQ(Show(*d.doc), "item|^");  // no new paragraph
        EXPECT_FALSE(p->AHasAttrib(QzAT_NumberStyle));
        EXPECT_FALSE(p->AHasAttrib(QzAT_NumberLevel));
        EXPECT_FALSE(p->AHasAttrib(QzAT_IndentFirst));
        EXPECT_EQ(p->AGetDef(QzAT_IndentLeft, 0), k.wantLeft);
        EXPECT_EQ(p->AHasAttrib(QzAT_IndentLeft), k.left != k.first);
    }
    // A numbered paragraph with text splits as usual; the option keeps the number.
    TEngineDoc d({u""});
    d.Par(0)->ASet(QzAT_NumberStyle, 1);
    d.engine->KeepNumberingOnEnter = true;
    d.Caret(0, 0);
    d.engine->InputString(u"\r");
    EXPECT_EQ(Show(*d.doc), "|^");
}

// A document "before", a 2 x 2 table of "a".."d", "after".
TEngineDoc TableDoc() {
    TEngineDoc d({u"before"});
    TParagraph* t = TParagraph::CreateTable(d.Body().FirstPar());
    const char16_t* texts[2][2] = {{u"a", u"b"}, {u"c", u"d"}};
    for (auto& row : texts) {
        TParagraph* r = t->AppendNewRow(true);
        for (const char16_t* s : row) r->AppendNewCell(true)->SetText(s);
    }
    t->AppendParagraphAsNext(true)->SetText(u"after");
    d.engine->ReformatAll(true);
    return d;
}

TEST(EngineKeys, CellsAreNeverJoined) {
    struct Case {
        int par, pos;
        std::u16string script;
        std::string want;
    };
    // Text paragraphs: 0 before, 3 a, 4 b, 6 c, 7 d, 8 after (1 table, 2 and 5 rows).
    const Case cases[] = {
        {4, 0, u"\b", "before|[a]|[^b]|[c]|[d]|after"},
        {3, 1, u"\x7f", "before|[a^]|[b]|[c]|[d]|after"},
        {0, 6, u"\x7f", "before^|[a]|[b]|[c]|[d]|after"},
        {8, 0, u"\b", "before|[a]|[b]|[c]|[d]|^after"},
        {3, 1, u"\rx", "before|[a]|[x^]|[b]|[c]|[d]|after"},     // a second paragraph in the cell
        {3, 1, u"\r\b", "before|[a^]|[b]|[c]|[d]|after"},        // ... joined again by Backspace
        {3, 0, u"{ColRight}x{RowDown}y", "before|[a]|[xb]|[c]|[y^d]|after"},
        {7, 0, u"{TableDown}x", "before|[a]|[b]|[c]|[d]|x^after"},
        {3, 0, u"{TableUp}x", "beforex^|[a]|[b]|[c]|[d]|after"},
        {3, 0, u"z{End}y", "before|[zay^]|[b]|[c]|[d]|after"},  // End stays in the cell
    };
    for (const Case& k : cases) {
        TEngineDoc d = TableDoc();
        d.Caret(k.par, k.pos);
        Keys(*d.engine, k.script);
        EXPECT_EQ(Show(*d.doc), k.want) << Utf16ToUtf8(k.script) << " at " << k.par << "," << k.pos;
    }
}

TEST(EngineKeys, EnterWithTheRowOptionAddsAnEmptyRow) {
    TEngineDoc d = TableDoc();
    d.Body().FActivateUNDO = true;
    d.doc->UndoClear();
    d.engine->InsertRowOnEnter = true;
    d.Caret(4, 1);  // in "b"
    d.engine->InputString(u"\rx");
    EXPECT_EQ(Show(*d.doc), "before|[a]|[b]|[x^]|[]|[c]|[d]|after");
    EXPECT_EQ(d.Body().FirstPar()->NextPar()->RowCount(), 3);
    d.doc->Undo();  // the typing
    d.doc->Undo();  // the row
    EXPECT_EQ(d.Body().FirstPar()->NextPar()->RowCount(), 2);
    TQzDocumentLayout full(*d.doc);
    full.FormatAll();
    EXPECT_EQ(DumpLayout(d.engine->Layout()), DumpLayout(full));
}

TEST(EngineKeys, EnterAtTableEdgesAddsParagraphs) {
    TEngineDoc d({u"x"});
    TParagraph* t = TParagraph::CreateTable(d.Body().FirstPar());
    t->AppendNewRow(true)->AppendNewCell(true)->SetText(u"a");
    // The table opens the text: remove the paragraph before it.
    d.Body().FirstPar()->DeleteParagraph();
    d.engine->ReformatAll(true);
    d.Caret(2, 0);  // table, row, cell
    ASSERT_EQ(Show(*d.doc), "[^a]");
    d.engine->InputString(u"\r");
    EXPECT_EQ(Show(*d.doc), "|[^a]");
    d.engine->c_move(qzmEnd);
    d.engine->InputString(u"\rz");
    EXPECT_EQ(Show(*d.doc), "|[a]|z^");
}

TEST(EngineKeys, InputBufferIgnoredCharsAndProtectedSelection) {
    TEngineDoc d({u"abc"});
    d.Caret(0, 3);
    d.engine->IgnoreNextXChars = 2;
    EXPECT_TRUE(d.engine->InputString(u"xyz"));
    EXPECT_EQ(Show(*d.doc), "abcz^");
    d.engine->InputBuffer = u"12";  // typed while the engine was busy
    d.engine->InputString(u"3");
    EXPECT_EQ(Show(*d.doc), "abcz123^");
    d.engine->c_move(qzmLStart, false);
    d.engine->c_move(qzmCRight, true);
    d.engine->ProtectSelectionUntilUnselected = true;
    EXPECT_FALSE(d.engine->InputString(u"q"));
    EXPECT_EQ(Show(*d.doc), "{a}^bcz123");
    d.engine->c_move(qzmCRight, true);  // another selection: input goes through again
    EXPECT_TRUE(d.engine->InputString(u"q"));
    EXPECT_EQ(Show(*d.doc), "q^cz123");
    // Nothing loaded: input does nothing.
    TQzRTFDataCollection empty;
    empty.MakeRTFProps();
    TQzRTFEngineEdit e(empty);
    empty.Body()->Clear(true);
    EXPECT_FALSE(e.InputString(u"x"));
}

TEST(EngineKeys, UndoRestoresTypingEnterAndJoins) {
    TEngineDoc d({u"abc", u"def"});
    d.Body().FActivateUNDO = true;
    d.doc->UndoClear();
    d.Caret(0, 3);
    const std::string before = "abc|def";
    Keys(*d.engine, u"xy\rz\x7f\x7f");
    ASSERT_NE(Show(*d.doc), before);
    while (d.doc->CanUndo()) d.doc->Undo();
    std::string now = Show(*d.doc);
    now.erase(std::remove(now.begin(), now.end(), '^'), now.end());
    EXPECT_EQ(now, before);
    // The layout followed the undo.
    TQzDocumentLayout full(*d.doc);
    full.FormatAll();
    EXPECT_EQ(DumpLayout(d.engine->Layout()), DumpLayout(full));
}

TEST(EngineMoves, LineEndBeforeTrailingSpaceAndLinesOfLongParagraphs) {
    // 566 px hold 70 characters of 8 px: "w " words wrap into lines of whole words.
    std::u16string text;
    for (int i = 0; i < 60; ++i) text += u"word ";
    TEngineDoc d({text, u"ab "});
    ASSERT_GT(LineCount(*d.Par(0)), 2);
    d.Caret(1, 0);
    d.engine->c_move(qzmLEnd);
    EXPECT_EQ(d.doc->Cursor().active_posinpar, 2);  // before the single trailing space
    d.Caret(0, 2);
    d.engine->c_move(qzmLEnd);
    const TLine* l0 = GetLine(*d.Par(0), 0);
    EXPECT_EQ(d.doc->Cursor().active_posinpar, l0->CharStart + l0->CharPLen - 1);
    d.engine->c_move(qzmLStart);
    EXPECT_EQ(d.doc->Cursor().active_posinpar, 0);
    d.engine->c_move(qzmCDown);
    EXPECT_EQ(d.doc->Cursor().active_line(), 1);
    d.engine->c_move(qzmCDown);
    d.engine->c_move(qzmCUp);
    EXPECT_EQ(d.doc->Cursor().active_line(), 1);
}

TEST(EngineMoves, PageDownMovesByFourFifthsOfTheWindow) {
    std::vector<std::u16string> texts(200, u"line");
    TEngineDoc d(texts);
    d.engine->SetLayoutMode(qzlayNormal);
    d.engine->SetWindowSize(800, 300);
    d.Caret(0, 0);
    ASSERT_TRUE(d.engine->c_move(qzmPagDown));
    EXPECT_EQ(d.engine->FPagingOff, 240);
    // 240 px of 15 px lines: 16 lines further (at 100 % zoom, 96 dpi).
    EXPECT_EQ(d.Body().GetPosition(d.doc->Cursor().active_paragraph, 0) / 5, 16);
    d.engine->c_move(qzmPagUp);
    EXPECT_EQ(d.doc->Cursor().active_paragraph, d.Par(0));
    d.engine->c_move(qzmCDown);
    EXPECT_EQ(d.engine->FPagingOff, 0);
}

// Every character position of the body maps to a point and back.
void ExpectRoundTrip(TEngineDoc& d) {
    int checked = 0;
    for (TParagraph* p = d.Body().FirstParOrNull(); p; p = p->GetNext()) {
        if (!IsTextParagraph(p)) continue;
        for (int i = 0; i <= p->CharCount(); ++i) {
            TQzXYPositionAtRTF xy;
            ASSERT_TRUE(d.engine->GetXYPositionAtRTF(p, i, xy)) << Utf16ToUtf8(p->GetText()) << " " << i;
            TQzRTFPositionAtXY hit;
            ASSERT_TRUE(d.engine->GetRTFPositionAtXY(xy.PaintPageNr, xy.X + 1, xy.Y + 1, hit));
            // The end of a wrapped line is the start of the next one.
            EXPECT_EQ(hit.Par, p) << Utf16ToUtf8(p->GetText()) << " " << i;
            EXPECT_EQ(hit.PosInPar, i) << Utf16ToUtf8(p->GetText());
            // Window points go the same way.
            TQzXYPositionAtRTF w;
            ASSERT_TRUE(d.engine->GetXYPositionAtRTF(p, i, w, qzCalcScrolling));
            TParagraph* wp = nullptr;
            int wpos = -1;
            if (w.Y >= 0 && w.Y < d.engine->DeskSettings.WindowHeight) {
                ASSERT_TRUE(d.engine->GetParAtXY(w.X + 1, w.Y + 1, wp, wpos));
                EXPECT_EQ(wp, p);
                EXPECT_EQ(wpos, i);
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
}

TEST(EnginePositions, EveryCharacterRoundTripsThroughItsPoint) {
    {
        TEngineDoc d = TableDoc();
        d.Par(3)->SetText(u"a longer cell text that wraps in its narrow cell a few times over");
        d.engine->ReformatAll(true);
        ExpectRoundTrip(d);
    }
    {
        std::vector<std::u16string> texts;
        for (int i = 0; i < 150; ++i) texts.push_back(std::u16string(static_cast<size_t>(20 + i * 7 % 90), u'a' + i % 26) + u" tail");
        TEngineDoc d(texts);
        for (int i = 0; i < 150; ++i) d.Par(i)->ASet(QzAT_COLUMNS, 2);
        d.engine->ReformatAll(true);
        ASSERT_GT(d.engine->Layout().PageCount(), 1);
        for (TQzLayoutMode m : {qzlayLayout, qzlayNormal, qzlayPageGap}) {
            d.engine->SetLayoutMode(m);
            ExpectRoundTrip(d);
        }
    }
}

TEST(EnginePositions, HeaderLinesAndLinksAreHit) {
    TEngineDoc d({u"body"});
    AddField(d, 0, 1, u"link", false, qzobjHyperlink)->SetSource(u"https://example.org/");
    TQzRTFDataBlock* h = d.doc->Append(qzIsHeader, qzraOnAllPages, u"", 0);
    h->FirstPar()->SetText(u"head");
    d.engine->ReformatAll(true);
    TQzXYPositionAtRTF xy;
    ASSERT_TRUE(d.engine->GetXYPositionAtRTF(h->FirstPar(), 2, xy));
    TQzRTFPositionAtXY hit;
    ASSERT_TRUE(d.engine->GetRTFPositionAtXY(xy.PaintPageNr, xy.X + 1, xy.Y + 1, hit));
    EXPECT_EQ(hit.RTFData, h);
    EXPECT_EQ(hit.PosInPar, 2);
    EXPECT_EQ(hit.PageHoverLink, u"");
    // The hyperlink under the point.
    for (int pos : {3, 7}) {
        ASSERT_TRUE(d.engine->GetXYPositionAtRTF(d.Par(0), pos, xy));
        ASSERT_TRUE(d.engine->GetRTFPositionAtXY(xy.PaintPageNr, xy.X + 1, xy.Y + 1, hit));
        EXPECT_EQ(hit.PageHoverLink, pos == 3 ? u"https://example.org/" : u"") << pos;
    }
}

TEST(EngineKeys, FootnoteReferenceAndItsText) {
    TEngineDoc d({u"text"});
    d.Caret(0, 4);
    TQzRTFDataBlock* note = d.engine->InputFootnote(u"the note", qzCreateNumberInFootnote | qzPlaceCursorInFootnote);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->Kind(), qzIsFootnote);
    TParagraph* p = d.Par(0);
    ASSERT_EQ(p->CharCount(), 5);
    ASSERT_TRUE(p->IsCharObject(4));
    EXPECT_EQ(p->GetObjectRef(4)->ObjType(), qzobjFootnote);
    EXPECT_EQ(p->GetObjectRef(4)->Name(), note->FName);
    EXPECT_EQ(Utf16ToUtf8(note->FirstPar()->GetSubText(1, 9, true)), " the note");
    EXPECT_EQ(d.doc->Cursor().active_paragraph, note->FirstPar());
    // The note is laid out on the page of its reference, and its text is found there.
    const TQzVirtPage& page = *d.engine->Layout().Pages()[0];
    bool shown = false;
    for (const auto& f : page.fRTFDataRefLinks) shown = shown || f.RTFData == note;
    EXPECT_TRUE(shown);
    TQzXYPositionAtRTF xy;
    ASSERT_TRUE(d.engine->GetXYPositionAtRTF(note->FirstPar(), 3, xy));
    TQzRTFPositionAtXY hit;
    ASSERT_TRUE(d.engine->GetRTFPositionAtXY(xy.PaintPageNr, xy.X + 1, xy.Y + 1, hit));
    EXPECT_EQ(hit.RTFData, note);
    EXPECT_EQ(hit.PosInPar, 3);
}

// Typing, Enter, page breaks, deletes and selection deletes in many places of a multi-page document: the
// engine's incremental layout equals a full layout of the same text after every key.
TEST(EngineReformat, IncrementalEqualsFullAfterKeys) {
    std::vector<std::u16string> texts;
    for (int i = 0; i < 150; ++i) texts.push_back(std::u16string(static_cast<size_t>(i * 37 % 200), u'x') + u" end");
    TEngineDoc d(texts);
    std::mt19937 rng(11);
    const std::u16string keys[] = {u"abc ", u"\r", u"\f", u"\b", u"\x7f", u"\r\r\r", u"\b\b\b\b", std::u16string(150, u'y'),
                                   u"{SDown}{SDown}{SDown}x", u"{SUp}\b", u"{CtrlBS}{CtrlDel}"};
    for (int step = 0; step < 60; ++step) {
        std::vector<TParagraph*> pars;
        for (TParagraph* p = d.Body().FirstPar(); p; p = p->GetNext()) pars.push_back(p);
        TParagraph* p = pars[rng() % pars.size()];
        d.doc->Cursor().MoveTo(p, static_cast<int>(rng() % (p->CharCount() + 1)));
        const std::u16string& k = keys[rng() % std::size(keys)];
        Keys(*d.engine, k);
        TQzDocumentLayout full(*d.doc);
        full.FormatAll();
        ASSERT_EQ(DumpLayout(d.engine->Layout()), DumpLayout(full)) << "step " << step << " key " << Utf16ToUtf8(k);
    }
}

TEST(EngineReformat, TypingFormatsOnlyThePagesItChanges) {
    std::vector<std::u16string> texts(2000, u"some words on a line");
    TEngineDoc d(texts);
    const int pages = d.engine->Layout().PageCount();
    ASSERT_GT(pages, 20);
    TQzFormatStats& st = d.engine->Layout().Context().Stats;
    d.Caret(1500, 4);
    const auto before = st;
    d.engine->InputString(u"x");
    EXPECT_EQ(st.ParsMeasured - before.ParsMeasured, 1);
    EXPECT_LE(st.PagesFormatted - before.PagesFormatted, 2);
    // A paragraph break shifts every later page: formatting goes on to the end.
    d.engine->InputString(u"\r");
    EXPECT_EQ(d.engine->Layout().PageCount(), pages);
}

TEST(EngineViews, TwoViewsOfOneDocumentStayConsistent) {
    std::vector<std::u16string> texts;
    for (int i = 0; i < 120; ++i) texts.push_back(std::u16string(static_cast<size_t>(i * 13 % 150), u'q') + u" z");
    TEngineDoc d(texts);
    TQzRTFEnginePaint second(*d.doc);
    second.SetLayoutMode(qzlayNormal);
    second.ReformatAll(true);
    int invalidated = 0;
    second.OnInvalidate = [&](TQzRTFEngineEdit&) { ++invalidated; };
    d.Caret(60, 3);
    Keys(*d.engine, u"hello\rworld\b\b\f{Up}x");
    TQzDocumentLayout full(*d.doc);
    full.FormatAll();
    EXPECT_EQ(DumpLayout(second.Layout()), DumpLayout(full));
    EXPECT_EQ(DumpLayout(d.engine->Layout()), DumpLayout(full));
    EXPECT_GT(invalidated, 0);
    // A change through the model (its own broadcast) reaches both.
    d.Par(5)->SetText(u"changed by the model and long enough to wrap into a second line of text, surely it is");
    d.doc->ReformatAll(false);
    TQzDocumentLayout full2(*d.doc);
    full2.FormatAll();
    EXPECT_EQ(DumpLayout(second.Layout()), DumpLayout(full2));
}

TEST(EngineLock, ReformatWaitsForTheLastUnlock) {
    TEngineDoc d({u"abc"});
    d.engine->Lock();
    d.engine->Lock();
    d.Par(0)->SetText(std::u16string(300, u'x'));
    d.doc->ReformatAll(false);
    EXPECT_EQ(LineCount(*d.Par(0)), 0);  // still stale
    d.engine->Unlock();
    EXPECT_EQ(LineCount(*d.Par(0)), 0);
    d.engine->Unlock();
    EXPECT_GT(LineCount(*d.Par(0)), 1);
}

// ---------------------------------------------------------------- protection

std::uint32_t ProtectedAttr(TQzRTFDataCollection& doc) {
    TQzCharAttr ca;
    ca.Set(QzAT_CharStyleON, QzSTY(afsProtected));
    ca.Set(QzAT_CharStyleMask, QzSTY(afsProtected));
    return doc.RTFProps()->Attributes().GetIndex(ca);
}

TEST(EngineProtection, ProtectedCharactersAndParagraphs) {
    TEngineDoc d({u"ab", u"cd"});
    TParagraph* p = d.Par(0);
    p->SetText(u"ab");
    p->Insert(2, u"PRO", ProtectedAttr(*d.doc));
    p->Append(u"ef", 0u);  // "abPROef"
    d.engine->ProtectedProp.Include(TProtectProp::ppProtected);
    d.engine->ApplyProtectionToCursor();
    struct Case {
        int pos;
        TQzProtectedMode want;
    };
    for (const Case& k : {Case{1, 0}, Case{2, qzNoOverwrite | qzNoDeleteChar},
                          Case{3, qzNoOverwrite | qzNoDeleteChar | qzNoInsertPar | qzNoInsertChar}, Case{5, 0}})
        EXPECT_EQ(d.engine->IsProtected(p, k.pos), k.want) << k.pos;
    // Keys: typing at the start of the run works, inside it not; deletes stop at it.
    d.Caret(0, 3);
    EXPECT_FALSE(d.engine->InputString(u"x"));
    d.Caret(0, 2);
    EXPECT_TRUE(d.engine->InputString(u"x"));
    EXPECT_FALSE(d.engine->InputString(u"\x7f"));
    d.Caret(0, 6);
    EXPECT_FALSE(d.engine->InputString(u"\b"));
    EXPECT_EQ(Show(*d.doc), "abxPRO^ef|cd");
    // A selection over protected text is not deleted with ppProtectSelectedTextToo.
    d.engine->ProtectedProp.Include(TProtectProp::ppProtectSelectedTextToo);
    d.engine->ApplyProtectionToCursor();
    d.Caret(0, 0);
    Keys(*d.engine, u"{SEnd}z");
    EXPECT_EQ(Utf16ToUtf8(p->GetText()), "abxPROef");
    // Disabled protection: everything goes.
    d.engine->DisableProtection();
    EXPECT_EQ(d.engine->IsProtected(p, 3), 0);
    d.engine->EnableProtection();
    EXPECT_THROW(d.engine->EnableProtection(), Error);
    // Paragraph protection: all five flags, also through the table around a cell.
    d.engine->ProtectedProp = {};
    d.engine->ProtectedProp.Include(TProtectProp::ppParProtected);
    d.Par(1)->ASet(QzAT_ParProtected, 1);
    EXPECT_EQ(d.engine->IsProtected(d.Par(1), 1), qzProtectedAll);
    EXPECT_EQ(d.engine->IsProtected(p, 1), 0);
    d.Caret(1, 1);
    EXPECT_FALSE(d.engine->InputString(u"\r"));
    // The event sees every answer with ppCheckAllText and may change it.
    d.engine->ProtectedProp.Include(TProtectProp::ppCheckAllText);
    int asked = 0;
    d.engine->OnCheckProtection = [&](TQzRTFEngineBasis&, TParagraph&, bool, TQzProtectedMode& r, int) {
        ++asked;
        r = 0;
    };
    EXPECT_EQ(d.engine->IsProtected(d.Par(1), 1), 0);
    EXPECT_EQ(d.engine->IsProtected(p, 1), 0);
    EXPECT_EQ(asked, 2);
}

// A pair of objects of a type (a merge field by default) around inner in paragraph nr.
TQzTextObj* AddField(TEngineDoc& d, int nr, int at, std::u16string_view inner, bool editable, TQzTextObjType type) {
    TParagraph* p = d.Par(nr);
    auto open = std::make_unique<TQzTextObj>(type);
    auto close = std::make_unique<TQzTextObj>(type);
    TQzTextObj* o = open.get();
    TQzTextObj* c = close.get();
    o->SetMode(QzModeBit(qzobjUsedPairwise) | QzModeBit(qzobjIsOpening) | (editable ? QzModeBit(qzobjWithinEditable) : 0));
    c->SetMode(QzModeBit(qzobjUsedPairwise) | QzModeBit(qzobjIsClosing));
    const int tag = o->NewTag();
    c->SetTag(tag);
    p->Insert(at, std::move(open), 0u);
    p->Insert(at + 1, inner, 0u);
    p->Insert(at + 1 + static_cast<int>(inner.size()), std::move(close), 0u);
    d.engine->InvalidateFieldSpans();
    return o;
}

TEST(EngineProtection, OnlyEditableFieldsAreOpenAndFieldSpansAreCached) {
    std::vector<std::u16string> texts(3000, u"plain text");
    TEngineDoc d(texts);
    TQzTextObj* f = AddField(d, 2990, 2, u"name", true);
    AddField(d, 10, 0, u"fixed", false);
    d.engine->ReformatAll(true);
    ASSERT_EQ(d.engine->OpenCodeAt(d.Par(2990), 4, QzObjTypeBit(qzobjMergeField)), f);
    EXPECT_EQ(d.engine->OpenCodeAt(d.Par(2990), 2, QzObjTypeBit(qzobjMergeField)), nullptr);  // the opening itself
    d.engine->ProtectedProp.Include(TProtectProp::ppAllExceptForEditFields);
    EXPECT_EQ(d.engine->IsProtected(d.Par(2990), 4), 0);
    EXPECT_EQ(d.engine->IsProtected(d.Par(2990), 7), qzNoOverwrite | qzNoDeletePar | qzNoDeleteChar);  // closing tag
    EXPECT_EQ(d.engine->IsProtected(d.Par(2990), 0), qzProtectedAll);
    EXPECT_EQ(d.engine->IsProtected(d.Par(11), 2), qzProtectedAll);  // inside a field that is not editable
    d.Caret(2990, 4);
    EXPECT_TRUE(d.engine->InputString(u"xy"));
    EXPECT_EQ(f->EmbeddedText(), u"nxyame");
    d.Caret(2990, 1);
    EXPECT_FALSE(d.engine->InputString(u"q"));
    // Typing inside the field reuses the spans: the cache is built once for many keystrokes
    // near the end of a long text (it was a walk back to the text start per keystroke).
    const int builds = d.engine->FieldSpanBuilds();
    d.Caret(2990, 5);
    for (int i = 0; i < 20; ++i) d.engine->InputString(u"k");
    EXPECT_EQ(d.engine->FieldSpanBuilds(), builds);
    // A new paragraph changes the structure: built again.
    d.engine->InputString(u"\r");
    d.engine->IsProtected(d.Par(2991), 0);
    EXPECT_EQ(d.engine->FieldSpanBuilds(), builds + 1);
}

}  // namespace
}  // namespace lumvex::layouttest
