// Parsing scheme definition texts, applying them to a Scintilla view, and the rules lexer.
#include "app/schemes.h"

#include <Qsci/qsciscintilla.h>

#include <QXmlStreamReader>

#include <algorithm>
#include <set>

namespace lumvex {

namespace {

using Sci = QsciScintillaBase;

// Lexers of the view that definitions may name, besides "null" and "rules".
const std::set<QString> kKnownLexers = {"cpp", "python", "lua", "pascal", "perl", "sql", "tcl", "vb", "vbscript",
                                        "css", "json", "hypertext", "xml", "props", "batch"};

// Every parse and check in this file reports failure through here, so callers only ever catch
// ESchemeError, which carries the message.
[[noreturn]] void Fail(const QString& what) { throw ESchemeError(what.toStdString()); }

// Reads a decimal number limited to 0..255, the range used for keyword sets and style numbers.
// Empty text, "12a", "-1" and "300" all fail, and what is named in the message.
int ToInt(const QString& s, const QString& what) {
    bool ok = false;
    const int v = s.toInt(&ok);
    if (!ok || v < 0 || v > 255) Fail("Invalid " + what + " \"" + s + "\"");
    return v;
}

// Empty text gives an invalid QColor, which TStyleColor reads as "use the default class's colour".
// Any non-empty text that QColor cannot parse, such as "#12345", fails.
QColor ToColor(const QString& s) {
    if (s.isEmpty()) return {};
    QColor c = QColor::fromString(s);
    if (!c.isValid()) Fail("Invalid colour \"" + s + "\"");
    return c;
}

// Called after the reader stops, because readNextStartElement returning false means either the end
// of the root element or an XML error, and this tells the two apart.
void CheckReader(const QXmlStreamReader& xml) {
    if (xml.hasError())
        Fail(QString("XML error in line %1: %2").arg(xml.lineNumber()).arg(xml.errorString()));
}

// Handles one child of <syntax> while the reader sits on its start tag. Each branch leaves the
// reader past the element's end, through skipCurrentElement or readElementText, so the caller's
// readNextStartElement loop reaches the next sibling.
void ReadSyntaxElement(QXmlStreamReader& xml, TSyntaxScheme& s) {
    const auto a = xml.attributes();
    const auto tag = xml.name();
    if (tag == u"property") {
        // Properties keep document order and duplicates, and ApplySchemes sends them in this
        // order, so a later value for the same name is the one left set.
        s.Properties.emplace_back(a.value("name").toString(), a.value("value").toString());
        xml.skipCurrentElement();
    } else if (tag == u"keywords") {
        const int set = ToInt(a.value("set").toString(), "keyword set");
        // ToInt already limits the set to 0..255; this check narrows it further, so only sets 0 to
        // 8 reach Keywords.
        if (set > 8) Fail("Invalid keyword set " + QString::number(set));
        // readElementText consumes up to the end tag, and simplified() collapses line breaks and
        // runs of blanks, so "int\n  char" becomes "int char". A repeated set replaces the earlier
        // text.
        s.Keywords[set] = xml.readElementText().simplified();
    } else if (tag == u"styles") {
        const QString cls = a.value("class").toString();
        // ids is a blank-separated list, and each number maps to this class. A number listed again
        // in a later element is reassigned to the newer class.
        for (const QString& id : a.value("ids").toString().split(' ', Qt::SkipEmptyParts))
            s.StyleClass[ToInt(id, "style number")] = cls;
        xml.skipCurrentElement();
    } else if (tag == u"comment") {
        // An element with a line attribute is a line comment. Any other <comment> becomes a block
        // comment, even with start or end missing; StyleLine skips empty starts.
        if (a.hasAttribute("line")) s.LineComments << a.value("line").toString();
        else s.BlockComments.emplace_back(a.value("start").toString(), a.value("end").toString());
        xml.skipCurrentElement();
    } else if (tag == u"string") {
        // Quote characters accumulate into one string and each character is a delimiter on its
        // own, so quote="'\"" adds two.
        s.Quotes += a.value("quote").toString();
        xml.skipCurrentElement();
    } else if (tag == u"fold") {
        // Several <fold> elements accumulate. Words are blank-separated, while open and close are
        // character lists whose lengths ParseSyntaxScheme compares for the rules lexer.
        s.FoldStartWords << a.value("start").toString().split(' ', Qt::SkipEmptyParts);
        s.FoldEndWords << a.value("end").toString().split(' ', Qt::SkipEmptyParts);
        s.FoldOpenChars += a.value("open").toString();
        s.FoldCloseChars += a.value("close").toString();
        xml.skipCurrentElement();
    } else {
        // Unknown tags fail instead of being skipped, so a misspelled element is reported.
        Fail("Unknown element <" + tag.toString() + ">");
    }
}

// Lowers the case for case-insensitive matching, so "BEGIN" and "begin" both give "begin". When
// caseSensitive is set, the text comes back unchanged.
QString Fold(const QString& s, bool caseSensitive) { return caseSensitive ? s : s.toLower(); }

}  // namespace

// Parses one <syntax> document. Every problem throws ESchemeError, so any returned scheme has a
// name and a lexer that ApplySchemes can set.
TSyntaxScheme ParseSyntaxScheme(const QString& text) {
    if (text.trimmed().isEmpty()) Fail("Empty syntax scheme");
    QXmlStreamReader xml(text);
    // No start element at all means one of two things. Either the XML is malformed, which
    // CheckReader reports with a line number, or it holds only a prolog or comments, which is
    // reported as empty.
    if (!xml.readNextStartElement()) {
        CheckReader(xml);
        Fail("Empty syntax scheme");
    }
    if (xml.name() != u"syntax") Fail("The root element is <" + xml.name().toString() + ">, not <syntax>");
    TSyntaxScheme s;
    s.Name = xml.attributes().value("name").toString();
    s.Lexer = xml.attributes().value("lexer").toString();
    // Only case="0" turns case sensitivity off; an absent or different value keeps it on.
    s.CaseSensitive = xml.attributes().value("case").toString() != "0";
    if (s.Name.isEmpty()) Fail("The syntax scheme has no name");
    // ApplySchemes handles "null" and "rules" itself; any other name must appear in kKnownLexers
    // before it is passed to SCI_SETLEXERLANGUAGE.
    if (s.Lexer != "null" && s.Lexer != "rules" && !kKnownLexers.count(s.Lexer)) Fail("Unknown lexer \"" + s.Lexer + "\"");
    while (xml.readNextStartElement()) ReadSyntaxElement(xml, s);
    // Catches errors met while reading children, such as an unclosed tag, which end the loop
    // early.
    CheckReader(xml);
    // Only the counts are compared, so open "({" with close ")}" passes. StyleLine counts each
    // open character as +1 and each close as -1, whichever pair it belongs to.
    if (s.Lexer == "rules" && s.FoldOpenChars.size() != s.FoldCloseChars.size())
        Fail("Fold open and close characters do not pair up");
    return s;
}

// Reads a <colors> document the same way ParseColorScheme's syntax counterpart does. Success
// guarantees a name and a "default" class, which ApplySchemes fetches with at().
TColorScheme ParseColorScheme(const QString& text) {
    if (text.trimmed().isEmpty()) Fail("Empty color scheme");
    QXmlStreamReader xml(text);
    if (!xml.readNextStartElement()) {
        CheckReader(xml);
        Fail("Empty color scheme");
    }
    if (xml.name() != u"colors") Fail("The root element is <" + xml.name().toString() + ">, not <colors>");
    TColorScheme c;
    c.Name = xml.attributes().value("name").toString();
    if (c.Name.isEmpty()) Fail("The color scheme has no name");
    while (xml.readNextStartElement()) {
        const auto a = xml.attributes();
        const auto tag = xml.name();
        if (tag == u"class") {
            // operator[] creates the entry or reuses one of the same name, so a repeated class
            // overwrites the earlier one. A class without a name attribute is stored under the
            // empty name.
            TStyleColor& sc = c.Classes[a.value("name").toString()];
            sc.Fore = ToColor(a.value("fore").toString());
            sc.Back = ToColor(a.value("back").toString());
            // Only the literal "1" turns bold or italic on; any other value, or no attribute,
            // leaves it off.
            sc.Bold = a.value("bold") == u"1";
            sc.Italic = a.value("italic") == u"1";
        } else if (tag == u"margin") {
            c.MarginFore = ToColor(a.value("fore").toString());
            c.MarginBack = ToColor(a.value("back").toString());
        } else if (tag == u"caretline") {
            c.CaretLine = ToColor(a.value("back").toString());
        } else if (tag == u"selection") {
            c.Selection = ToColor(a.value("back").toString());
        } else {
            Fail("Unknown element <" + tag.toString() + ">");
        }
        // Every recognised child is skipped to its end here, and any content inside it is ignored.
        xml.skipCurrentElement();
    }
    CheckReader(xml);
    if (!c.Classes.count("default")) Fail("The color scheme has no \"default\" class");
    return c;
}

// Replaces the text of an existing name in place, keeping its menu position; a new name goes at
// the end. Because duplicates are never stored, Text and Contains can stop at the first match.
void TSchemeCollection::Set(const QString& name, const QString& text) {
    for (auto& [n, t] : items_)
        if (n == name) {
            t = text;
            return;
        }
    items_.emplace_back(name, text);
}

QString TSchemeCollection::Text(const QString& name) const {
    for (const auto& [n, t] : items_)
        if (n == name) return t;
    return {};
}

bool TSchemeCollection::Contains(const QString& name) const {
    return std::any_of(items_.begin(), items_.end(), [&](const auto& i) { return i.first == name; });
}

// Names come back in the order Set first saw them.
QStringList TSchemeCollection::Names() const {
    QStringList out;
    for (const auto& i : items_) out << i.first;
    return out;
}

namespace {

// Packs the colour the way Scintilla expects, with red in the low byte and blue in the third, so
// #FF8000 gives 0x0080FF. Alpha is dropped.
long ColorRef(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

// Each colour missing from sc is taken from def. A colour invalid in both is not sent, so the
// style keeps what SCI_STYLECLEARALL copied into it. Bold is on if either sc or def has it; italic
// follows sc alone.
void SetStyle(QsciScintilla& v, int style, const TStyleColor& sc, const TStyleColor& def) {
    const QColor fore = sc.Fore.isValid() ? sc.Fore : def.Fore;
    const QColor back = sc.Back.isValid() ? sc.Back : def.Back;
    if (fore.isValid()) v.SendScintilla(Sci::SCI_STYLESETFORE, static_cast<unsigned long>(style), ColorRef(fore));
    if (back.isValid()) v.SendScintilla(Sci::SCI_STYLESETBACK, static_cast<unsigned long>(style), ColorRef(back));
    v.SendScintilla(Sci::SCI_STYLESETBOLD, static_cast<unsigned long>(style), static_cast<long>(sc.Bold || def.Bold));
    v.SendScintilla(Sci::SCI_STYLESETITALIC, static_cast<unsigned long>(style), static_cast<long>(sc.Italic));
}

}  // namespace

// The steps run in a fixed order. The lexer is picked first. STYLE_DEFAULT is then built from the
// font and the default class, and SCI_STYLECLEARALL copies it into every style. Only after that do
// the syntax's classes override single styles; swapping these last steps would wipe the overrides.
void ApplySchemes(QsciScintilla& view, const TSyntaxScheme* syntax, const TColorScheme& colors, const QFont& font) {
    QsciScintilla& v = view;
    const QString lexer = syntax ? syntax->Lexer : QString("null");
    // With SCLEX_CONTAINER the view does no styling itself; StyleWithRules is the lexer that
    // styles a rules scheme.
    if (lexer == "rules") v.SendScintilla(Sci::SCI_SETLEXER, static_cast<unsigned long>(Sci::SCLEX_CONTAINER));
    else if (lexer == "null") {
        // Plain text has no lexer to restyle it: the styles of an earlier lexer go.
        v.SendScintilla(Sci::SCI_SETLEXER, static_cast<unsigned long>(Sci::SCLEX_NULL));
        v.SendScintilla(Sci::SCI_CLEARDOCUMENTSTYLE);
    }
    else v.SendScintilla(Sci::SCI_SETLEXERLANGUAGE, 0UL, lexer.toLatin1().constData());

    // at() needs a "default" class, which ParseColorScheme guarantees. A TColorScheme built
    // another way without one makes this throw std::out_of_range.
    const TStyleColor def = colors.Classes.at("default");
    const QByteArray family = font.family().toUtf8();
    // Resets STYLE_DEFAULT to Scintilla's built-in values, so nothing from the previous scheme
    // carries over.
    v.SendScintilla(Sci::SCI_STYLERESETDEFAULT);
    v.SendScintilla(Sci::SCI_STYLESETFONT, static_cast<unsigned long>(QsciScintillaBase::STYLE_DEFAULT), family.constData());
    // pointSize() is not positive for a font sized in pixels, and 11 points is used then.
    v.SendScintilla(Sci::SCI_STYLESETSIZE, static_cast<unsigned long>(QsciScintillaBase::STYLE_DEFAULT),
                    static_cast<long>(font.pointSize() > 0 ? font.pointSize() : 11));
    v.SendScintilla(Sci::SCI_STYLESETITALIC, static_cast<unsigned long>(QsciScintillaBase::STYLE_DEFAULT),
                    static_cast<long>(font.italic()));
    // The default class is applied against itself, so a colour it leaves out is not sent. Its
    // italic flag replaces the font's italic set just above.
    SetStyle(v, QsciScintillaBase::STYLE_DEFAULT, def, def);
    // Copies STYLE_DEFAULT to every style, so styles the syntax does not map show in the default
    // class.
    v.SendScintilla(Sci::SCI_STYLECLEARALL);

    if (syntax) {
        // The "fold" property sent at the end of this function comes after these, so it overrides
        // any fold value a scheme sets.
        for (const auto& [name, value] : syntax->Properties)
            v.SendScintilla(Sci::SCI_SETPROPERTY, name.toLatin1().constData(), value.toUtf8().constData());
        for (const auto& [set, words] : syntax->Keywords)
            v.SendScintilla(Sci::SCI_SETKEYWORDS, static_cast<unsigned long>(set), words.toUtf8().constData());
        // A class that the colour scheme lacks leaves its style at the default copied above.
        for (const auto& [style, cls] : syntax->StyleClass) {
            auto it = colors.Classes.find(cls);
            if (it != colors.Classes.end()) SetStyle(v, style, it->second, def);
        }
    }
    // The line-number margin falls back to the default class colours, and the fold margin uses the
    // margin background for both of its colours.
    TStyleColor margin;
    margin.Fore = colors.MarginFore.isValid() ? colors.MarginFore : def.Fore;
    margin.Back = colors.MarginBack.isValid() ? colors.MarginBack : def.Back;
    SetStyle(v, QsciScintillaBase::STYLE_LINENUMBER, margin, def);
    v.setMarginsForegroundColor(margin.Fore);
    v.setMarginsBackgroundColor(margin.Back);
    v.setFoldMarginColors(margin.Back, margin.Back);
    v.setCaretForegroundColor(def.Fore);
    // Caret line and selection change only when the scheme sets them; otherwise the view keeps the
    // colours it had before.
    if (colors.CaretLine.isValid()) v.setCaretLineBackgroundColor(colors.CaretLine);
    if (colors.Selection.isValid()) v.setSelectionBackgroundColor(colors.Selection);
    v.resetSelectionForegroundColor();
    v.SendScintilla(Sci::SCI_SETPROPERTY, "fold", "1");
    // Restyles from 0 to -1, meaning the whole document, so the new lexer and colours show at
    // once.
    v.SendScintilla(Sci::SCI_COLOURISE, 0UL, -1L);
}

namespace {

// Letters and digits of any script plus underscore form words, so "_x2" is one word.
bool IsWordChar(QChar c) { return c.isLetterOrNumber() || c == '_'; }

// Styles one line; returns whether a block comment is still open at its end, and
// adds to opens and closes the fold starts and ends seen outside comments and strings.
int StyleLine(const TSyntaxScheme& s, const QString& line, int openComment, std::vector<char>& styles, int& delta) {
    // Returns 0 when the line ends outside a block comment. Otherwise it returns the open pair's
    // index plus one, for example 1 for the first pair; StyleWithRules stores this in the low byte
    // of the line state. styles gets one entry per QChar, and delta is only added to, never reset.
    const int n = static_cast<int>(line.size());
    styles.assign(static_cast<std::size_t>(n), 0);
    int i = 0;
    // fill stops at n, so ranges that run past the line end are cut off.
    auto fill = [&](int from, int to, char st) {
        for (int k = from; k < to && k < n; ++k) styles[static_cast<std::size_t>(k)] = st;
    };
    auto closeBlock = [&](int from, int block) {
        const QString& end = s.BlockComments[static_cast<std::size_t>(block)].second;
        const int e = static_cast<int>(line.indexOf(end, from));
        if (e < 0) {
            fill(from, n, 1);
            return -1;
        }
        fill(from, e + static_cast<int>(end.size()), 1);
        return e + static_cast<int>(end.size());
    };
    // A comment left open by the previous line continues from column 0. If it does not close here,
    // the whole line is comment and the same open value is passed on.
    if (openComment > 0) {
        i = closeBlock(0, openComment - 1);
        if (i < 0) return openComment;
    }
    while (i < n) {
        const QChar c = line[i];
        bool handled = false;
        // Line comments are tried before block comments at each position, so with both "--" and
        // "--[[" defined, "--[[" starts a line comment. Empty delimiters are skipped because an
        // empty mid() would match at every position.
        for (const QString& lc : s.LineComments)
            if (!lc.isEmpty() && line.mid(i, lc.size()) == lc) {
                fill(i, n, 1);
                return 0;
            }
        // The first matching block start wins. A comment that closes on this line lets scanning
        // resume after its end.
        for (std::size_t b = 0; b < s.BlockComments.size() && !handled; ++b) {
            const QString& start = s.BlockComments[b].first;
            if (!start.isEmpty() && line.mid(i, start.size()) == start) {
                fill(i, i + static_cast<int>(start.size()), 1);
                const int next = closeBlock(i + static_cast<int>(start.size()), static_cast<int>(b));
                if (next < 0) return static_cast<int>(b) + 1;
                i = next;
                handled = true;
            }
        }
        if (handled) continue;
        // A string runs from the quote to the next identical quote character, or to the line end
        // if there is none. Backslashes get no special treatment.
        if (s.Quotes.contains(c)) {
            int e = static_cast<int>(line.indexOf(c, i + 1));
            e = e < 0 ? n : e + 1;
            fill(i, e, 3);
            i = e;
        } else if (c.isDigit()) {
            int e = i;
            while (e < n && (line[e].isLetterOrNumber() || line[e] == '.')) ++e;
            fill(i, e, 4);
            i = e;
        } else if (IsWordChar(c)) {
            int e = i;
            while (e < n && IsWordChar(line[e])) ++e;
            const QString word = Fold(line.mid(i, e - i), s.CaseSensitive);
            // The rules lexer uses only keyword set 0, and the set is folded and split again for
            // every word.
            const QStringList keywords = Fold(s.Keywords.count(0) ? s.Keywords.at(0) : QString(), s.CaseSensitive)
                                             .split(' ', Qt::SkipEmptyParts);
            if (keywords.contains(word)) fill(i, e, 2);
            // Fold words count even when they are also keywords. A word listed among both start
            // and end words cancels to zero.
            for (const QString& w : s.FoldStartWords)
                if (Fold(w, s.CaseSensitive) == word) ++delta;
            for (const QString& w : s.FoldEndWords)
                if (Fold(w, s.CaseSensitive) == word) --delta;
            i = e;
        } else {
            // Punctuation and symbols take the operator style, while blanks and other characters
            // stay 0. Fold characters are counted only here, so brackets inside strings, comments
            // or words leave the level alone.
            if (c.isPunct() || c.isSymbol()) fill(i, i + 1, 5);
            if (s.FoldOpenChars.contains(c)) ++delta;
            if (s.FoldCloseChars.contains(c)) --delta;
            ++i;
        }
    }
    return 0;
}

}  // namespace

// Resumes from the previous line's state. For each line from the one holding the first unstyled
// position to the one holding endPos, it styles the line, sets its fold level and stores a state
// for the next line. That state holds the open block comment in the low byte and the clamped delta
// plus 128 from bit 8 up.
void StyleWithRules(QsciScintilla& view, const TSyntaxScheme& syntax, long endPos) {
    QsciScintilla& v = view;
    const long length = v.SendScintilla(Sci::SCI_GETLENGTH);
    // endPos past the document is clamped, so lastLine is at most the last line.
    endPos = std::min(endPos, length);
    const long startPosStyled = v.SendScintilla(Sci::SCI_GETENDSTYLED);
    long line = v.SendScintilla(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(startPosStyled));
    const long lastLine = v.SendScintilla(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(endPos));
    std::vector<char> styles;
    for (; line <= lastLine; ++line) {
        const long from = v.SendScintilla(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
        const long to = v.SendScintilla(Sci::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
        const int prevState = line > 0 ? static_cast<int>(v.SendScintilla(Sci::SCI_GETLINESTATE, static_cast<unsigned long>(line - 1))) : 0;
        // Only the number bits of the previous level are used. For example, level 0x400
        // (SC_FOLDLEVELBASE) with the header flag and state 129 << 8, which is delta +1, gives
        // base 0x401.
        const int prevLevel = line > 0 ? static_cast<int>(v.SendScintilla(Sci::SCI_GETFOLDLEVEL, static_cast<unsigned long>(line - 1)))
                                       : Sci::SC_FOLDLEVELBASE;
        // The level after the previous line: its own level plus what it opened.
        const int base = line > 0 ? (prevLevel & Sci::SC_FOLDLEVELNUMBERMASK) + ((prevState >> 8) - 128)
                                  : Sci::SC_FOLDLEVELBASE;
        // The range excludes the line end. The bytes are copied at once because the pointer stays
        // valid only until the document changes.
        const auto* p = reinterpret_cast<const char*>(
            v.SendScintilla(Sci::SCI_GETRANGEPOINTER, static_cast<unsigned long>(from), to - from));
        const std::string bytes = p ? std::string(p, static_cast<std::size_t>(to - from)) : std::string();
        const QString text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
        int delta = 0;
        std::vector<char> charStyles;
        // Only the low byte of the previous state, the open comment, goes into StyleLine.
        const int open = StyleLine(syntax, text, prevState & 0xFF, charStyles, delta);
        // Character styles to byte styles.
        styles.clear();
        // Each UTF-16 unit is expanded to the number of UTF-8 bytes it came from, so "é" (U+00E9)
        // repeats its style twice. Each half of a surrogate pair gives two, four in all.
        for (qsizetype k = 0; k < text.size(); ++k) {
            const char32_t ch = text[k].unicode();
            int width = ch < 0x80 ? 1 : ch < 0x800 ? 2 : 3;
            if (text[k].isHighSurrogate()) width = 2;  // with its low half: four bytes
            else if (text[k].isLowSurrogate()) width = 2;
            styles.insert(styles.end(), static_cast<std::size_t>(width), charStyles[static_cast<std::size_t>(k)]);
        }
        // Trims or pads to the line's byte count, so the styles match the bytes even where
        // decoding changed the length.
        styles.resize(static_cast<std::size_t>(to - from), 0);
        // The line-end bytes need styles too: the comment style while a block comment stays open,
        // the default otherwise. The last line has no line end, so its end is to.
        const long eolEnd = line + 1 < v.SendScintilla(Sci::SCI_GETLINECOUNT)
                                ? v.SendScintilla(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line + 1))
                                : to;
        styles.resize(static_cast<std::size_t>(eolEnd - from), open ? 1 : 0);
        // SETSTYLINGEX writes one style byte per document byte from the line start. An empty last
        // line writes nothing.
        v.SendScintilla(Sci::SCI_STARTSTYLING, static_cast<unsigned long>(from));
        if (!styles.empty())
            v.SendScintilla(Sci::SCI_SETSTYLINGEX, static_cast<unsigned long>(styles.size()), styles.data());
        // The level is never below SC_FOLDLEVELBASE, even when closings outnumber openings. A line
        // carries the level it starts at, and a positive delta marks it as a header, as for a line
        // "do" when "do" is a fold start word.
        const int level = std::max(base, static_cast<int>(Sci::SC_FOLDLEVELBASE));
        const int flags = delta > 0 ? Sci::SC_FOLDLEVELHEADERFLAG : 0;
        v.SendScintilla(Sci::SCI_SETFOLDLEVEL, static_cast<unsigned long>(line), static_cast<long>(level | flags));
        // Clamping keeps delta + 128 within 1..255, so it fits in bits 8 to 15 above the open
        // value.
        const int clamped = std::clamp(delta, -127, 127);
        v.SendScintilla(Sci::SCI_SETLINESTATE, static_cast<unsigned long>(line), static_cast<long>(open | ((clamped + 128) << 8)));
    }
}

}  // namespace lumvex
