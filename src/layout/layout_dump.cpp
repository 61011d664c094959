// The canonical layout dump.
#include "layout/layout_dump.h"

#include <unordered_map>

#include "base/unicode.h"
#include "document/document.h"
#include "layout/document_layout.h"

namespace lumvex {
namespace {

// Checked before each character is added, so a preview ends at 24 units, or 25 when the last
// character added is an escaped quote or backslash.
constexpr int kShownChars = 24;

// Builds the quoted preview of characters from..from+len, stopping at the paragraph's end.
// Objects, tabs and soft breaks get visible symbols and other control codes get '?'. Quotes and
// backslashes are escaped so the preview cannot close the dump's quoted string early.
std::string Shown(const TParagraph& par, int from, int len) {
    std::u16string s;
    for (int i = from; i < from + len && i < par.CharCount() && static_cast<int>(s.size()) < kShownChars; ++i) {
        const char16_t c = par.CharAt(i);
        // The object test comes first, so an object character shows as ¤ whatever its code is.
        if (par.IsCharObject(i)) s += u"\u00A4";   // an object
        else if (c == 9) s += u"\u2192";           // tab
        else if (c == 10) s += u"\u21B5";          // soft line break
        else if (c < 32) s += u"?";
        else if (c == u'"' || c == u'\\') { s += u'\\'; s += c; }
        else s += c;
    }
    return Utf16ToUtf8(s);
}

// A null block counts as body; body and every kind not listed here print as "block".
const char* KindName(const TQzRTFDataBlock* b) {
    switch (b ? b->Kind() : qzIsBody) {
        case qzIsHeader: return "header";
        case qzIsFooter: return "footer";
        case qzIsFootnote: return "footnote";
        default: return "block";
    }
}

}  // namespace

std::string DumpLayout(const TQzDocumentLayout& layout) {
    auto& self = const_cast<TQzDocumentLayout&>(layout);
    // Paragraphs are named by their ordinal in reading order of their block.
    std::unordered_map<const TParagraph*, int> ord;
    // Numbering restarts at 0 in each block, so a header paragraph and a body paragraph can share
    // an ordinal. A line whose paragraph is in no block prints "par -1".
    TQzRTFDataCollection& doc = self.Document();
    for (int i = 0; i < doc.BlockCount(); ++i) {
        int n = 0;
        for (const TParagraph* p = doc.Block(i)->FirstParOrNull(); p; p = p->GetNext()) ord[p] = n++;
    }
    std::string out = "pages: " + std::to_string(layout.PageCount()) + "\n";
    // Writes one text line per placed line record of a page. tl stays null when the paragraph has
    // no layout record or lacks that line index, and then the alignment and character parts are
    // left out.
    auto lines = [&](const TQzVirtPage& pg, const std::string& indent) {
        for (const auto& ln : pg.fLineRes) {
            const TLine* tl = nullptr;
            if (const TQzParLayout* pl = ParLayoutOrNull(*ln.Par))
                if (ln.LineNr >= 0 && ln.LineNr < static_cast<int>(pl->Lines.size())) tl = &pl->Lines[static_cast<size_t>(ln.LineNr)];
            // The printed rectangle starts at the text offset: x moves right by txoff and the
            // width shrinks by the same amount.
            out += indent + "line " + std::to_string(ln.x + ln.txoff) + "," + std::to_string(ln.Y) + " " +
                   std::to_string(ln.w - ln.txoff) + "x" + std::to_string(ln.h) + " base " + std::to_string(ln.tybase) +
                   " par " + std::to_string(ord.count(ln.Par) ? ord[ln.Par] : -1);
            if (ln.table_col) out += " col " + std::to_string(ln.table_col);
            if (tl) {
                // Alignment: the offset before the first character and what justification adds after it.
                const TQzParLayout* pl = ParLayoutOrNull(*ln.Par);
                // shift is the xoff of the line's first character, which is where centring and
                // right alignment put their offset. spread sums the xoff of the later characters,
                // which justification fills. For example, a centred line with 40 free pixels
                // prints "shift 20" and no spread.
                long shift = 0, spread = 0;
                for (int i = tl->CharStart; i < tl->CharStart + tl->CharPLen && i < static_cast<int>(pl->CharPos.size()); ++i)
                    (i == tl->CharStart ? shift : spread) += pl->CharPos[static_cast<size_t>(i)].xoff;
                if (shift) out += " shift " + std::to_string(shift);
                if (spread) out += " spread " + std::to_string(spread);
                out += " chars " + std::to_string(tl->CharStart) + "+" + std::to_string(tl->CharPLen) + " \"" +
                       Shown(*ln.Par, tl->CharStart, tl->CharPLen) + "\"";
            }
            if (ln.lineflags & qzlfRepeatedRow) out += " repeated";
            out += "\n";
        }
    };
    // Pages are counted from 1 in dump order; the number the page defines for itself is printed
    // separately.
    int nr = 0;
    for (const auto& p : layout.Pages()) {
        const TQzVirtPage& pg = *p;
        out += "page " + std::to_string(++nr) + " (number " + std::to_string(pg.FPagenrAsDefined) + "): size " +
               std::to_string(pg.FWidth) + "x" + std::to_string(pg.FHeight) + " margins " + std::to_string(pg.FMarginLeft) +
               "," + std::to_string(pg.FMarginTop) + "," + std::to_string(pg.FMarginRight) + "," +
               std::to_string(pg.FMarginBottom) + "\n";
        // Each frame is followed by the lines of the first page in its block's page list, indented
        // one level deeper than the page's own lines.
        for (const auto& f : pg.fRTFDataRefLinks) {
            out += "  " + std::string(KindName(f.RTFData)) + " " + std::to_string(f.x) + "," + std::to_string(f.Y) + " " +
                   std::to_string(f.w) + "x" + std::to_string(f.h) + "\n";
            if (const TQzVirtPageList* bl = layout.BlockPages(f.RTFData); bl && !bl->empty()) lines(*bl->front(), "    ");
        }
        lines(pg, "  ");
    }
    return out;
}

}  // namespace lumvex
