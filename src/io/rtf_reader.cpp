// The RTF reader: group stack, destinations, control-word dispatch, text and code pages, fields and pictures.
#include "io/rtf_reader.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include "base/font_query.h"
#include "base/limits.h"
#include "base/unicode.h"
#include "document/attr_codes.h"
#include "document/char_attr_interface.h"
#include "document/rtf_props.h"
#include "document/styles.h"
#include "document/text_obj.h"
#include "io/dbcs.h"
#include "io/rtf_words.h"
#include "io/rtf_read_internal.h"

namespace lumvex {

namespace {

constexpr int kMaxColorIndex = 1023;
constexpr int kMaxWordValue = 0xFFFFFF;

int CodePageOfCharset(int charset, int ansiCodePage) {
    switch (charset) {
        // A Western font in a double-byte document decodes its bytes as Western text.
        case 0: return QzIsDbcsCodePage(ansiCodePage) ? 1252 : ansiCodePage;
        case 2: return 0;  // symbol fonts: bytes are the glyph codes
        // Mac character sets; the double-byte ones and those without a Mac table of their own
        // decode through the Windows page of the same script.
        case 77: return 10000;  // Roman
        case 78: return 932;    // Japanese
        case 79: return 949;    // Korean
        case 80: return 936;    // Chinese simplified (GB 2312)
        case 81: return 950;    // Chinese traditional (Big5)
        case 82: return 949;    // Korean (Johab)
        case 83: return 1255;   // Hebrew
        case 84: return 1256;   // Arabic
        case 85: return 10006;  // Greek
        case 86: return 10081;  // Turkish
        case 87: return 874;    // Thai
        case 88: return 10029;  // Central European
        case 89: return 10007;  // Cyrillic
        case 128: return 932;
        case 129: return 949;
        case 134: return 936;
        case 136: return 950;
        case 161: return 1253;
        case 162: return 1254;
        case 163: return 1258;
        case 177: return 1255;
        case 178: return 1256;
        case 186: return 1257;
        case 204: return 1251;
        case 222: return 874;
        case 238: return 1250;
        default: return ansiCodePage;
    }
}

std::u16string Ascii16(std::string_view s) { return std::u16string(s.begin(), s.end()); }


constexpr std::u16string_view kInfoNames[] = {u"Title",   u"Subject", u"Author",  u"Keywords", u"Operator", u"DocComm",
                                              u"DocComm", u"Manager", u"Company", u"Category", u"HLinkBase"};

}  // namespace

const TZorvaneReaderWriterClass& TQzRTFReader::Class() {
    static const TZorvaneReaderWriterClass c{"TQzRTFReader", {"RTF", "DOC"}, nullptr,
                                             &QzCreateReaderWriter<TQzRTFReader>};
    return c;
}

const TZorvaneReaderWriterClass& TQzRTFReaderEx::Class() {
    static const TZorvaneReaderWriterClass c{
        "TQzRTFReaderEx", {"RTF", "DOC"}, [](std::string_view sample) { return sample.substr(0, 5) == "{\\rtf"; },
        &QzCreateReaderWriter<TQzRTFReaderEx>};
    return c;
}

TQzRTFReader::TQzRTFReader(TQzRTFDataCollection* doc) : TQzCustomTextReader(doc) {}

TQzRTFReader::~TQzRTFReader() = default;

void TQzRTFReader::SetOptions(std::string_view optionString) {
    TQzCustomTextReader::SetOptions(optionString);
    if (HasOption("-ignorerowmerge,")) FOptIgnoreRowMerge = true;
    if (HasOption("-ignorerowheight,")) FOptIgnoreRowHeight = true;
    if (HasOption("-parasnewline,")) FOptParAsNewLine = true;
    if (HasOption("-ignoretablewidth,")) FOptIgnoreTableWidth = true;
    if (HasOption("-ignoresections,")) FOptIngoreSections = true;
    if (HasOption("-ignorefontstyles,")) FOptIgnoreFontStyle = true;
    if (HasOption("-onlyusedstyles,")) FOptOnlyAddUsedStyles = true;
    if (HasOption("-dontoverwritestyles,")) FOptDontOverwriteStyles = true;
    if (HasOption("-dontuseparstyles,")) FOptDontUseParStyles = true;
    if (HasOption("-noparstyles,")) FOptNoParStyles = true;
    if (HasOption("-dontfixattr,")) FOptDontFixAttr = true;
    for (const int version : {3, 4, 5})
        if (HasOption("-zorvane" + std::to_string(version) + ",")) SetWriterVersion(version);
}

// Files of older versions of this program differ in a few ways; the version decides.
void TQzRTFReader::SetWriterVersion(double version) {
    FWrittenByZorvaneVersion = version;
    if (version > 0 && version < 5.11) FOptIgnoreKeepN = true;  // keep-with-next was written wrongly
}

// "Zorvane_" and a version (digits, optionally "." and digits) in the generator text.
void TQzRTFReader::ReadWriterVersion(std::u16string_view generator) {
    const std::size_t at = generator.find(u"Zorvane_");
    if (at == std::u16string_view::npos || FWrittenByZorvaneVersion > 0) return;
    std::string digits;
    for (std::size_t i = at + 8; i < generator.size() && digits.size() < 12; ++i) {
        const char16_t c = generator[i];
        if ((c >= u'0' && c <= u'9') || (c == u'.' && digits.find('.') == std::string::npos && !digits.empty()))
            digits.push_back(static_cast<char>(c));
        else
            break;
    }
    if (!digits.empty() && digits.back() == '.') digits.pop_back();
    if (!digits.empty()) SetWriterVersion(std::strtod(digits.c_str(), nullptr));
}

// ---------------------------------------------------------------- run

TQzRTFDataBlock* TQzRTFReader::Parse(TQzStream& source) {
    TQzCustomTextReader::Parse(source);
    try {
        ReadGuarded([&] {
            FBuilder = std::make_unique<TQzDocBuilder>(*this);
            FBuilder->SetClient(this);
            FBuilder->SetIgnoreTableWidth(FOptIgnoreTableWidth);
            SelectBlock(qzIsBody, qzraOnAllPages, u"");
            FAnsiCodePage = FOptCodePage >= 1 ? FOptCodePage : 1252;
            FCurrentCodePage = FAnsiCodePage;
            FPlainAttr = FAttrInterface->CA();
            // Page defaults of RTF, replaced by the file's page words.
            for (const auto& [id, value] : {std::pair{TRtfAct::paperw, 12240}, {TRtfAct::paperh, 15840},
                                            {TRtfAct::margl, 1800}, {TRtfAct::margr, 1800}, {TRtfAct::margt, 1440},
                                            {TRtfAct::margb, 1440}, {TRtfAct::deftab, 720}, {TRtfAct::headery, 720},
                                            {TRtfAct::footery, 720}})
                SetPageValue(id, value);
            Run();
            Cleanup();
            FinishLists();
            FBuilder->FinishSections();
        });
    } catch (...) {
        FStack.clear();
        FBuilder.reset();
        throw;
    }
    FStack.clear();
    FBuilder.reset();
    return FRTFData;
}

void TQzRTFReader::Run() {
    // The tokenizer pulls the input in chunks: a large file is never held whole.
    TRtfTokenizer tok([this](std::string& buffer, std::size_t want) { return CopyBytes(buffer, want); },
                      FClipboardOperation ? rnulEndsInput : rnulIgnore);
    FTok = &tok;
    bool started = false;
    for (;;) {
        if (FRootClosed && !(FLoadOptions & QzOpt(loNoRTFStartTags))) break;
        const TRtfToken t = tok.Next();
        if (t.Kind == rtkEnd) break;
        switch (t.Kind) {
            case rtkGroupOpen:
                if (t.Has(rtfTooDeep)) {
                    if (!FAnyTooDeep) Problem(20, u"RTF groups nested too deeply; inner groups skipped");
                    FAnyTooDeep = true;
                    tok.SkipGroup();
                    break;
                }
                PushGroup();
                started = true;
                break;
            case rtkGroupClose:
                if (FStack.empty()) break;
                if (!PopGroup() && !(FLoadOptions & QzOpt(loNoRTFStartTags))) {
                    FTok = nullptr;
                    return;
                }
                break;
            default:
                if (!started || FStack.empty()) break;  // nothing counts outside the root group
                if (Top().FDestination == rdsSkip) break;
                switch (t.Kind) {
                    case rtkControlWord: HandleWord(t); break;
                    case rtkControlSymbol: HandleSymbol(t.Byte); break;
                    case rtkHexByte: EmitByte(t.Byte); break;
                    case rtkIgnorable: {
                        // An unknown destination after "\*" is skipped; a known one is entered.
                        const TRtfToken w = tok.Next();
                        const TQzRTFTagParams* tag = w.Kind == rtkControlWord ? FindRTFTag(w.Name()) : nullptr;
                        // "\\*\\cs" (a character style) and "\\*\\u" are read as the words themselves.
                        if (tag && (tag->TagAction == rtaDestination ||
                                    (tag->TagAction == rtaAction && (tag->Act() == TRtfAct::cs || tag->Act() == TRtfAct::u)))) {
                            HandleWord(w);
                        } else if (w.Kind == rtkGroupClose) {
                            if (!PopGroup()) return;
                        } else {
                            SkipCurrentGroup();
                        }
                        break;
                    }
                    case rtkBinary:
                        if (Top().FDestination == rdsPicture && FPicture && !FPicture->AddBinary(t.Data)) Problem(20, u"RTF picture larger than the cap");
                        break;
                    case rtkText:
                        if (t.Has(rtfBadHex)) EmitByte('\'');
                        else HandleText(t.Data);
                        break;
                    case rtkError:
                        if (t.Error == rteBinaryPastEnd) Problem(20, u"RTF binary data longer than the input");
                        break;
                    default: break;
                }
        }
    }
    FTok = nullptr;
}

// A lead byte whose trail byte never came stands alone: it pairs with nothing of another group
// or of a Unicode character.
void TQzRTFReader::EndDoubleByteRun() {
    if (!FDecoder.LastWasLead()) return;
    FDecoder.Reset();
    if (FCurrentParagraph) AddUnicodeChar(0xFFFD);
}

void TQzRTFReader::PushGroup() {
    EndDoubleByteRun();
    auto g = std::make_unique<TGroup>();
    if (!FStack.empty()) {
        const TGroup& top = Top();
        g->FDestination = top.FDestination;
        g->FCurrentCodePage = top.FCurrentCodePage;
        g->RunType = top.RunType;
        g->RunFont = top.RunFont;
        g->UnicodeSkip = top.UnicodeSkip;
        g->InTable = top.InTable;
        g->ParProps = top.ParProps;
        if (top.FDestination == rdsStyleSheet) FCurrentString.clear();  // a new entry
        else g->StyleNr = top.StyleNr;
    } else {
        g->FCurrentCodePage = FCurrentCodePage;
    }
    g->CharAttr = FAttrInterface->CA();
    FStack.push_back(std::move(g));
}

bool TQzRTFReader::PopGroup() {
    EndDoubleByteRun();
    std::unique_ptr<TGroup> g = std::move(FStack.back());
    FStack.pop_back();
    LeaveDestination(*g);
    FAttrInterface->SetCA(g->CharAttr);
    if (FStack.empty()) return false;
    FCurrentCodePage = Top().FCurrentCodePage;
    return true;
}

void TQzRTFReader::SkipCurrentGroup() {
    if (!FTok) return;
    Top().FDestination = rdsSkip;
    FTok->SkipGroup();
    if (!PopGroup()) FRootClosed = true;
}

// ---------------------------------------------------------------- words

namespace {
// The quote words stand for typographic quotes; the table's ASCII values would lose them.
char16_t QuoteOf(std::string_view word, char16_t tableValue) {
    if (word == "lquote") return 0x2018;
    if (word == "rquote") return 0x2019;
    if (word == "ldblquote") return 0x201C;
    if (word == "rdblquote") return 0x201D;
    return tableValue;
}
}  // namespace

void TQzRTFReader::HandleWord(const TRtfToken& token) {
    const TQzRTFTagParams* tag = FindRTFTag(token.Name());
    if (!tag) return;
    // Property values hold 24 bits; the clamp also keeps the arithmetic on values in range.
    // List ids are identifiers, not properties: they keep all their digits.
    const int raw = RTFTagValue(*tag, token.HasParam, token.Param);
    const int value = tag->TagAction == rtaAction && tag->Act() == TRtfAct::listid ? raw
                                                                           : std::clamp(raw, -kMaxWordValue, kMaxWordValue);
    try {
        switch (tag->TagAction) {
            case rtaSymbol: EmitChar(QuoteOf(token.Name(), static_cast<char16_t>(tag->ActionID))); break;
            case rtaDestination: EnterDestination(tag->Dest(), value); break;
            case rtaAction:
                if (tag->Act() == TRtfAct::u) EmitUnicode(token.HasParam ? token.Param : 0);
                else DoControlWord(tag->Act(), tag->Group, value, false);
                FLastAction = tag->ActionID;
                break;
            case rtaSectionAction:
                DoControlWord(tag->Act(), tag->Group, value, true);
                FLastAction = tag->ActionID;
                break;
        }
    } catch (const std::exception& e) {
        // Where in the file it happened, for the status line; the load fails as before.
        Problem(20, Utf8ToUtf16(e.what()) + u" at " + Utf8ToUtf16(std::to_string(token.Offset)));
        throw;
    }
}

void TQzRTFReader::HandleSymbol(std::uint8_t byte) {
    switch (byte) {
        case '\\': case '{': case '}': EmitChar(byte); break;
        case '~': EmitChar(0xA0); break;
        case '_': EmitChar('-'); break;
        case '-': FLastWasHyphen = Top().FDestination == rdsNorm; break;
        case '\n': EmitChar(10); break;
        case '\t': EmitChar(9); break;
        default: break;  // CR and other bytes form an empty word
    }
}

void TQzRTFReader::EnterDestination(TRtfDest id, int value) {
    const std::size_t depth = FStack.size();  // a skipped group is popped: g is gone then
    if (EnterSectionDestination(id, value)) {
        if (FStack.size() == depth && Top().FDestination == rdsSkip) SkipCurrentGroup();
        return;
    }
    TGroup& g = Top();
    switch (id) {
        case TRtfDest::fonttbl: g.FDestination = rdsFontTbl; FFontNr = -1; FFontName.clear(); FFontNameWide.clear(); break;
        case TRtfDest::colortbl: g.FDestination = rdsColorTable; FColorMapTable.clear(); FRed = FGreen = FBlue = -1; break;
        case TRtfDest::nesttableprops: break;  // nesttableprops: a nested row's words, and text some generators put there
        case TRtfDest::info: g.FDestination = value == 0 ? rdsInfoGroup : rdsSkip; break;
        case TRtfDest::infoItem:
            if (value >= 0 && value < static_cast<int>(std::size(kInfoNames)) && !FOptNoVariables &&
                !(FLoadOptions & QzOpt(loDontLoadRTFVariables))) {
                g.FDestination = rdsAnyString;
                g.InfoItem = value;
                FCurrentString.clear();
            } else {
                g.FDestination = rdsSkip;
            }
            break;
        case TRtfDest::generator:  // generator
            g.FDestination = rdsAnyString;
            g.InfoItem = 100;
            FCurrentString.clear();
            break;
        case TRtfDest::field: StartField(); break;
        case TRtfDest::fldinst:
            if (!FFields.empty()) {
                g.FDestination = rdsFieldStringBuilder;
            } else {
                g.FDestination = rdsSkip;
            }
            break;
        case TRtfDest::fldrslt: FieldResultStarts(); break;
        case TRtfDest::bkmkstart: case TRtfDest::bkmkend:
            if (FOptNoBookmarks) {
                g.FDestination = rdsSkip;
                break;
            }
            g.FDestination = rdsBookmark;
            g.BookmarkEnd = id == TRtfDest::bkmkend;
            FCurrentString.clear();
            break;
        case TRtfDest::pict:  // pict
            if (FOptNoImages || (FLoadOptions & QzOpt(loIgnoreGraphics)) || FPicture) {
                g.FDestination = rdsSkip;
                break;
            }
            g.FDestination = rdsPicture;
            g.OwnsPicture = true;
            FPicture = std::make_unique<TPicture>();
            FPicture->pReading = true;
            break;
        case TRtfDest::shppict:   // shppict: its picture is read
            break;
        case TRtfDest::sp:  // a shape property: its name and value groups
            g.FDestination = FShape && InShape() ? rdsShape : rdsSkip;
            break;
        case TRtfDest::sn:
            g.FDestination = FShape && InShape() ? rdsShapePropName : rdsSkip;
            if (FShape) FShape->PropName.clear();
            break;
        case TRtfDest::sv:
            // Only the picture of a picture shape is read; other values are skipped.
            g.FDestination = FShape && InShape() && QzSameTextNoCase(FShape->PropName, u"pib") ? rdsShapePicture : rdsSkip;
            break;
        case TRtfDest::stylesheet:
            g.FDestination = FOptNoStyles || (FLoadOptions & QzOpt(loIgnoreStylesheet)) ? rdsSkip : rdsStyleSheet;
            FCurrentString.clear();
            break;
        case TRtfDest::listtable: case TRtfDest::list: case TRtfDest::listname: case TRtfDest::listlevel: case TRtfDest::listoverridetable: case TRtfDest::listoverride: case TRtfDest::leveltext: case TRtfDest::liststylename: case TRtfDest::levelnumbers: case TRtfDest::listtext: case TRtfDest::pn:
        case TRtfDest::pntxta: case TRtfDest::pntxtb: case TRtfDest::pntext:  // lists and old-style numbering
            if (!EnterListDestination(id, value)) g.FDestination = rdsSkip;
            break;
        default:
            g.FDestination = rdsSkip;
            break;
    }
    if (FStack.size() == depth && Top().FDestination == rdsSkip) SkipCurrentGroup();
}

void TQzRTFReader::LeaveDestination(TGroup& closing) {
    if (closing.RestoresBlock) {
        FBuilder->LeaveBlock();
        FTableDepth = closing.SavedTableDepth;
    }
    switch (closing.FDestination) {
        case rdsFontTbl:
            if (FFontNr >= 0 && (!FFontName.empty() || !FFontNameWide.empty())) FinishFontEntry();
            break;
        case rdsAnyString:
            if (closing.InfoItem == 100) {
                ReadWriterVersion(FCurrentString);
                FRTFDataCollection->Variables().SetString(u"generator", FCurrentString);
            } else if (closing.InfoItem >= 0) {
                FRTFDataCollection->Variables().SetString(kInfoNames[closing.InfoItem], FCurrentString);
            }
            FCurrentString.clear();
            break;
        case rdsStyleSheet:
            FinishStyleEntry(closing);
            break;
        case rdsBookmark: {
            const std::u16string name = std::move(FCurrentString);
            FCurrentString.clear();
            if (FStack.empty() || Top().FDestination != rdsNorm) break;
            FBuilder->Bookmark(name, closing.BookmarkEnd);
            break;
        }
        default: break;
    }
    LeaveListDestination(closing);
    if (closing.OwnsPicture) FinishPicture();
    if (closing.FieldSlot > 0 && closing.FieldSlot <= static_cast<int>(FFields.size())) {
        std::unique_ptr<TField> f = std::move(FFields[static_cast<std::size_t>(closing.FieldSlot - 1)]);
        FFields.resize(static_cast<std::size_t>(closing.FieldSlot - 1));
        if (f && !FStack.empty()) FBuilder->EndField(f->State);
    }
}

// A header, footer or note: the builder enters its block; the group restores the position.
void TQzRTFReader::EnterBlock(TQzPagePropertyKind kind, TQzPagePropertyRange range, std::u16string_view name,
                              int sectionID) {
    const int depth = FTableDepth;
    if (!FBuilder->EnterBlock(kind, range, name, sectionID)) {
        SkipCurrentGroup();
        return;
    }
    BlockEntered(depth);
}

// The group that entered a block goes back when it closes; the tables start afresh.
void TQzRTFReader::BlockEntered(int savedTableDepth) {
    TGroup& g = Top();
    g.RestoresBlock = true;
    g.SavedTableDepth = savedTableDepth;
    g.InTable = false;
    g.ParProps.clear();
    FTableDepth = 0;
}

// ---------------------------------------------------------------- text

void TQzRTFReader::HandleText(std::string_view bytes) {
    const TQzRDS dest = Top().FDestination;
    if (dest == rdsPicture) {
        if (FPicture && !FPicture->AddHex(bytes)) Problem(20, u"RTF picture larger than the cap");
        return;
    }
    if (dest == rdsShapePropName) {
        if (FShape)
            for (char c : bytes)
                if (c > ' ' && FShape->PropName.size() < 64) FShape->PropName.push_back(static_cast<unsigned char>(c));
        return;
    }
    if (dest == rdsNorm || dest == rdsFldrSlt) {
        // Plain ASCII runs go in one step; other bytes through the code page.
        std::size_t i = 0;
        while (i < bytes.size()) {
            std::size_t j = i;
            if (!QzIsDbcsCodePage(TextCodePage()) || !FDecoder.LastWasLead())
                while (j < bytes.size() && static_cast<unsigned char>(bytes[j]) < 0x80) ++j;
            if (j > i) {
                if (const char32_t pending = cLastReadUnicode) {
                    cLastReadUnicode = 0;  // before printing: printing flushes a pending value itself
                    PrintUnicodeEntity(pending);
                }
                PrepareParagraph();
                if (FCurrentParagraph) AddUnicodeText(Ascii16(bytes.substr(i, j - i)));
                i = j;
                continue;
            }
            EmitByte(static_cast<std::uint8_t>(bytes[i]));
            ++i;
        }
        return;
    }
    for (char c : bytes) EmitByte(static_cast<std::uint8_t>(c));
}

void TQzRTFReader::EmitByte(std::uint8_t byte) {
    const TQzRDS dest = Top().FDestination;
    if (dest == rdsNorm || dest == rdsFldrSlt) {
        PrepareParagraph();
        if (!FCurrentParagraph) return;
        if (cLastReadUnicode) {
            const char32_t pending = cLastReadUnicode;
            cLastReadUnicode = 0;
            PrintUnicodeEntity(pending);
        }
        const int cp = TextCodePage();
        if (QzIsDbcsCodePage(cp)) AddDBCSChar(byte, cp);
        else if (byte < 0x80 || cp == 0) AddUnicodeChar(byte);
        else AddANSIChar(byte, cp);
        return;
    }
    AppendStringByte(byte);
}

void TQzRTFReader::AppendStringByte(std::uint8_t byte) {
    const TQzRDS dest = Top().FDestination;
    if (dest == rdsFontTbl) {
        if (byte == ';') {
            FinishFontEntry();
            return;
        }
        if (FFontName.size() < 256) FFontName.push_back(static_cast<char>(byte));
        return;
    }
    if (dest == rdsColorTable) {
        if (byte == ';') FinishColorEntry();
        return;
    }
    if (byte < 0x80 || FCurrentCodePage == 0) {
        AppendString(byte);
        return;
    }
    const TQzDecodedChars d = QzDecodeSingleByte(FCurrentCodePage, byte);
    for (int i = 0; i < d.n; ++i) AppendString(d.c[i]);
}

void TQzRTFReader::AppendString(char16_t c) {
    if (ListString(c)) return;
    const TQzRDS dest = Top().FDestination;
    if (dest == rdsAnyString || dest == rdsBookmark || dest == rdsStyleSheet) {
        if (FCurrentString.size() < 65536) FCurrentString.push_back(c);
    } else if (dest == rdsFieldStringBuilder && !FFields.empty() && FFields.back()) {
        if (FFields.back()->Instruction.size() < 65536) FFields.back()->Instruction.push_back(c);
    } else if (dest == rdsFontTbl && c < 0x80) {
        AppendStringByte(static_cast<std::uint8_t>(c));
    }
}

void TQzRTFReader::EmitChar(char16_t c) {
    const TQzRDS dest = Top().FDestination;
    if (dest == rdsNorm || dest == rdsFldrSlt) {
        PrepareParagraph();
        AddUnicodeChar(c);
        return;
    }
    AppendString(c);
}

void TQzRTFReader::EmitUnicode(int value) {
    const int skip = Top().UnicodeSkip;
    const char16_t u = static_cast<char16_t>(static_cast<std::uint32_t>(value) & 0xFFFF);
    const TQzRDS dest = Top().FDestination;
    if (dest == rdsNorm || dest == rdsFldrSlt) {
        EndDoubleByteRun();
        PrepareParagraph();
        if (u >= 0xDC00 && u <= 0xDFFF && cLastReadUnicode >= 0xD800 && cLastReadUnicode <= 0xDBFF) {
            const char32_t scalar = 0x10000 + ((cLastReadUnicode - 0xD800) << 10) + (u - 0xDC00);
            cLastReadUnicode = 0;
            PrintUnicodeEntity(scalar);
        } else if (u >= 0xD800 && u <= 0xDBFF) {
            if (cLastReadUnicode) {
                const char32_t pending = cLastReadUnicode;
                cLastReadUnicode = 0;
                PrintUnicodeEntity(pending);
            }
            cLastReadUnicode = u;
        } else {
            AddUnicodeChar(u);  // flushes a pending value first
        }
    } else if (dest == rdsFontTbl) {
        FlushFontNameBytes();
        if (FFontNameWide.size() < 256) FFontNameWide.push_back(u);
    } else {
        AppendString(u);
    }
    if (FTok && skip > 0) FTok->SkipUnicodeFallback(skip);
}

// ---------------------------------------------------------------- fonts and colours

// The code page of 8-bit text: once the file names run types ("\\loch", "\\hich", "\\dbch"), the
// font of the current run type decides (set by "\\f" or "\\af" under that type).
int TQzRTFReader::TextCodePage() const {
    if (!FAnyRunType || FStack.empty()) return FCurrentCodePage;
    const TGroup& g = *FStack.back();
    const auto it = FFontTbl.find(g.RunFont[g.RunType]);
    return it != FFontTbl.end() ? it->second.CodePage : FCurrentCodePage;
}

int TQzRTFReader::FontCodePage() const {
    return FFontCharset >= 0 ? CodePageOfCharset(FFontCharset, FAnsiCodePage) : FAnsiCodePage;
}

// Name bytes are decoded in the font's own code page (a Japanese name in a 932 font), pairs included.
void TQzRTFReader::FlushFontNameBytes() {
    const int cp = FontCodePage();
    TQzByteDecoder decoder;
    for (char ch : FFontName) {
        const auto b = static_cast<std::uint8_t>(ch);
        const TQzDecodedChars d = b < 0x80 && !decoder.LastWasLead() ? TQzDecodedChars{{b}, 1} : decoder.AddDBCSChar(b, cp);
        for (int i = 0; i < d.n; ++i) FFontNameWide.push_back(d.c[i]);
    }
    FFontName.clear();
}

void TQzRTFReader::FinishFontEntry() {
    if (FFontNr < 0) {
        FFontName.clear();
        FFontNameWide.clear();
        return;
    }
    FlushFontNameBytes();
    std::u16string wide = std::move(FFontNameWide);
    FFontNameWide.clear();
    // A script suffix ("Arial (Hebrew)", other than "(CV)") and a "$" tail are not part of the name.
    if (const std::size_t paren = wide.find(u'(');
        paren != std::u16string::npos && std::u16string_view(wide).substr(paren, 4) != u"(CV)")
        wide.resize(paren);
    if (const std::size_t dollar = wide.find(u'$'); dollar != std::u16string::npos) wide.resize(dollar);
    while (!wide.empty() && (wide.back() == u' ' || wide.back() == u';')) wide.pop_back();
    while (!wide.empty() && wide.front() == u' ') wide.erase(0, 1);
    if (FOptIgnoreUnknownFonts && !wide.empty() && QzFontInstalled(wide) == false) {
        wide = u"Arial";
        if (FFontCharset == 2) FFontCharset = 0;
    }
    // "Arial CE" names the central-European set of Arial on older systems; where no font has
    // that name, the family itself is meant (the set comes with fcharset).
    if (wide.size() > 3 && wide.ends_with(u" CE") && QzFontInstalled(wide) != true) wide.resize(wide.size() - 3);
    TFontEntry e;
    e.CodePage = FontCodePage();
    e.Index = wide.empty() || FOptIgnoreFonts ? -1 : FRTFProps->AddFontName(wide);
    if (e.Index >= 0) {
        // A symbol font given the ANSI set has the symbol set; this bar-code font any set but ANSI.
        int charset = FFontCharset;
        if (charset == 0 && FRTFProps->GetFontIsSymbol(e.Index)) charset = 2;
        if (charset > 0 && wide == u"Free 3 of 9 Extended") charset = 1;
        if (charset >= 0) FRTFProps->AddFontCharset(e.Index, charset);
    }
    FFontTbl[FFontNr] = e;
    FFontNr = -1;
    FFontCharset = -1;
    FFontName.clear();
}

void TQzRTFReader::FinishColorEntry() {
    if (static_cast<int>(FColorMapTable.size()) <= kMaxColorIndex) {
        const bool any = FRed >= 0 || FGreen >= 0 || FBlue >= 0;
        FColorMapTable.push_back(any ? RGBToColor(std::max(FRed, 0), std::max(FGreen, 0), std::max(FBlue, 0)) : clNone);
    }
    FRed = FGreen = FBlue = -1;
}

void TQzRTFReader::SetFontNr(int nr, bool plain) {
    const auto it = FFontTbl.find(nr);
    if (it == FFontTbl.end()) return;
    // Plain text in the document's first font is the same as text with no font; keeping it unset
    // makes "\plain" after "\deff0" read back as it was written.
    if (it->second.Index > 0 || (it->second.Index == 0 && !plain)) FAttrInterface->SetFont(it->second.Index);
    FCurrentCodePage = it->second.CodePage;
    Top().FCurrentCodePage = FCurrentCodePage;
    Top().RunFont[Top().RunType] = nr;
}

void TQzRTFReader::SetCharStyle(TOneWrtStyle style, int value) {
    if (FOptIgnoreFontStyle && (style == afsBold || style == afsItalic || style == afsUnderline)) return;
    if (value != 0) FAttrInterface->IncludeStyle(style);
    else FAttrInterface->ExcludeStyle(style);
}

// ---------------------------------------------------------------- paragraphs

void TQzRTFReader::SetParValue(int code, int value) {
    std::vector<TQzRTFParValue>& props = Top().ParProps;
    for (auto& p : props)
        if (p.first == code) {
            p.second = value;
            return;
        }
    props.emplace_back(code, value);
}

void TQzRTFReader::FinishStyleEntry(TGroup& entry) {
    std::u16string name = std::move(FCurrentString);
    FCurrentString.clear();
    if (entry.StyleNr < 0 || FStack.empty() || Top().FDestination != rdsStyleSheet) return;
    while (!name.empty() && (name.back() == ';' || name.back() == ' ')) name.pop_back();
    while (!name.empty() && name.front() == ' ') name.erase(0, 1);
    if (name.empty()) return;
    TPendingStyle st;
    st.Name = std::move(name);
    for (const auto& [code, value] : entry.ParProps)
        if (value != 0) st.Props.emplace_back(code, value);
    // Character attributes the entry set beyond those of the style sheet group.
    const TQzCharAttr& now = FAttrInterface->CA();
    for (int code = 1; code <= QzCharAttrCodes; ++code)
        if (now.Has(code) && (!entry.CharAttr.Has(code) || entry.CharAttr.Get(code) != now.Get(code)))
            st.Props.emplace_back(code, now.Get(code));
    st.DefaultStyle = entry.DefaultStyle;
    st.BasedOnNr = entry.BasedOnNr;
    st.NextNr = entry.NextNr;
    FPendingStyles[entry.StyleNr] = std::move(st);
    FStyleIds.erase(entry.StyleNr);
    // With "-onlyusedstyles," a style is created when the text first uses it.
    if (!(FOptOnlyAddUsedStyles || (FLoadOptions & QzOpt(loAddOnlyUsedStyles)))) StyleIdOf(entry.StyleNr);
}

// The document style of an RTF style number, created from its definition on first use; 0 none.
int TQzRTFReader::StyleIdOf(int nr) {
    if (const auto it = FStyleIds.find(nr); it != FStyleIds.end()) return it->second;
    const auto pending = FPendingStyles.find(nr);
    if (pending == FPendingStyles.end()) return 0;
    const TPendingStyle st = std::move(pending->second);
    FPendingStyles.erase(pending);
    TQzRTFStyleCollection& styles = FRTFProps->ParStyles();
    // With "-dontoverwritestyles," a style the document has already keeps its properties.
    const bool keep = (FOptDontOverwriteStyles || (FLoadOptions & QzOpt(loDontOverwriteExistingStyles))) &&
                      styles.GetStyle(st.Name) != nullptr;
    TQzRTFStyleElement* style = styles.Add(st.Name);
    if (!style) return 0;
    FStyleIds[nr] = style->id();
    if (keep) return style->id();
    for (const auto& [code, value] : st.Props) style->ASet(code, value);
    if (st.DefaultStyle) style->SetIsDefault(true);
    // Base and next style may be defined further on: resolved after reading.
    if (st.BasedOnNr >= 0 || st.NextNr >= 0) FStyleLinks.push_back({style->id(), st.BasedOnNr, st.NextNr});
    return style->id();
}

// "-dontuseparstyles," takes the style off every loaded paragraph. Unless "-dontfixattr," is given,
// a paragraph keeps only the properties its style does not already give it (files repeat the
// style's properties on every paragraph), and tables and rows have no style.
void TQzRTFReader::ApplyStyleOptions() {
    const bool fix = !FOptDontFixAttr && !(FLoadOptions & QzOpt(loDontDeleteAttrEqualToParStyle));
    if (!FOptDontUseParStyles && !fix) return;
    TQzRTFStyleCollection& styles = FRTFProps->ParStyles();
    for (TParagraph* p = FRTFData->FirstParOrNull(); p; p = p->GetNext()) {
        if (FOptDontUseParStyles) p->SetStyle(0, false, false);
        if (!fix || p->StyleId() <= 0) continue;
        if (p->ParagraphType() == qzIsTable || p->ParagraphType() == qzIsTableRow) {
            p->SetStyle(0, false, false);
        } else if (const TQzRTFStyleElement* st = styles.GetStyle(p->StyleId())) {
            p->ADeleteEqualSettings(*st);
        }
    }
}

void TQzRTFReader::ApplyDefaultCharAttrs() {
    if (FOptDontFixAttr || (FLoadOptions & QzOpt(loDontDeleteAttrEqualToParStyle))) return;
    TQzOwnedCharAttrInterface* defaults = FRTFDataCollection ? FRTFDataCollection->DefaultAttr() : nullptr;
    if (!defaults) return;
    const bool whole = !FClipboardOperation && !FOptOnlyBody;
    if (whole) {
        // The file's defaults: the deff font (the first font without one) and the starting
        // size, else RTF's own 12 points.
        constexpr std::uint16_t kRtfDefaultFontSize = 1200;
        TQzCharAttr ca = defaults->CA();
        if (!FOptNoDefaultFont) {
            const auto it = FFontTbl.find(FDefaultFontNrDEFF);
            ca.Set(QzAT_CharFont, static_cast<std::uint16_t>(
                                      it != FFontTbl.end() && it->second.Index >= 0 ? it->second.Index : 0));
        }
        ca.Set(QzAT_CharFontSize,
               FPlainAttr.Has(QzAT_CharFontSize) ? FPlainAttr.Get(QzAT_CharFontSize) : kRtfDefaultFontSize);
        defaults->SetCA(ca);
    }
    // Text keeps only what differs from the defaults.
    const TQzCharAttr d = defaults->CA();
    if (d.Empty()) return;
    TQzAttrCache& cache = FRTFProps->Attributes();
    std::unordered_map<std::uint32_t, std::uint32_t> stripped;
    const std::function<std::uint32_t(std::uint32_t)> strip = [&](std::uint32_t word) {
        const std::uint32_t index = word & QzCF_IndexMask;
        if (index == 0) return word;
        auto [it, added] = stripped.try_emplace(index, index);
        if (added) {
            TQzCharAttr ca;
            cache.GetCharAttr(index, ca);
            bool changed = false;
            for (int code = 1; code <= QzCharAttrCodes; ++code)
                if (d.Has(code) && ca.Has(code) && ca.Get(code) == d.Get(code)) {
                    ca.Del(code);
                    changed = true;
                }
            if (changed) it->second = static_cast<std::uint32_t>(cache.GetIndex(ca));
        }
        return (word & ~QzCF_IndexMask) | it->second;
    };
    auto stripBlock = [&](TQzRTFDataBlock* b) {
        for (TParagraph* p = b ? b->FirstParOrNull() : nullptr; p; p = p->GetNext()) p->MapCharAttrs(strip);
    };
    if (!whole) {
        stripBlock(FRTFData);
        return;
    }
    for (int i = 0; i < FRTFDataCollection->BlockCount(); ++i) stripBlock(FRTFDataCollection->Block(i));
}

void TQzRTFReader::ResolveStyleLinks() {
    TQzRTFStyleCollection& styles = FRTFProps->ParStyles();
    // Resolving may create a style (a used style's base) and so add links: walk by index.
    for (std::size_t i = 0; i < FStyleLinks.size(); ++i) {
        const TStyleLink link = FStyleLinks[i];
        TQzRTFStyleElement* style = styles.GetStyle(link.StyleId);
        if (!style) continue;
        // A style based on itself (or on a style that is based on it) would make look-ups loop.
        if (TQzRTFStyleElement* base = styles.GetStyle(StyleIdOf(link.BasedOnNr)); base && base != style) {
            bool cycle = false;
            for (const TQzTextStyle* b = base; b && !cycle; b = b->ABaseStyle()) cycle = b == style;
            if (!cycle) style->ASetBaseStyle(base);
        }
        if (TQzRTFStyleElement* next = styles.GetStyle(StyleIdOf(link.NextNr)); next && next != style)
            style->SetNextStyleName(next->Name());
    }
    FStyleLinks.clear();
    FPendingStyles.clear();
}

// The builder asks for the group's paragraph style and properties when it creates a paragraph.
void TQzRTFReader::FormatParagraph(TParagraph& par) {
    if (FStack.empty()) return;
    if (const int nr = Top().StyleNr; nr >= 0 && !FOptNoStyles && !FOptNoParStyles)
        if (const int id = StyleIdOf(nr)) par.SetStyle(id, false, false);
    for (const auto& [code, value] : Top().ParProps) {
        if (value == 0) par.ADel(code);
        else par.ASet(code, value);
    }
}

int TQzRTFReader::TextTableDepth() const {
    return !FStack.empty() && FStack.back()->InTable ? FTableDepth + 1 : 0;
}

void TQzRTFReader::EndParagraph() {
    if (FOptParAsNewLine && !Top().InTable) {
        PrepareParagraph();
        AddUnicodeChar(10);
        return;
    }
    FBuilder->EndParagraph();
}

// ---------------------------------------------------------------- tables

void TQzRTFReader::SetTableValue(int code, int value, bool cell) {
    TQzRowDef& def = RowDef();
    std::vector<TQzRTFParValue>& props = cell ? def.Pending.Props : def.RowProps;
    for (auto& p : props)
        if (p.first == code) {
            p.second = value;
            return;
        }
    props.emplace_back(code, value);
}

// ---------------------------------------------------------------- fields and pictures

void TQzRTFReader::StartField() {
    if (static_cast<int>(FFields.size()) >= limits::kMaxFieldDepth) {
        SkipCurrentGroup();
        return;
    }
    FFields.push_back(std::make_unique<TField>());
    Top().FieldSlot = static_cast<int>(FFields.size());
    Top().FDestination = rdsField;
}

void TQzRTFReader::FieldResultStarts() {
    TGroup& g = Top();
    g.FDestination = rdsNorm;
    if (FFields.empty() || !FFields.back()) return;
    TField& f = *FFields.back();
    f.ResultStarted = true;
    f.State = FBuilder->StartFieldResult(f.Instruction);
    if (f.State.SkipResult) SkipCurrentGroup();
}

void TQzRTFReader::FinishPicture() {
    std::unique_ptr<TPicture> pic = std::move(FPicture);
    if (!pic || FStack.empty()) return;
    const TQzRDS was = Top().FDestination;
    if (was != rdsNorm && was != rdsFldrSlt && was != rdsShapePicture) return;
    TQzTextObj* obj = FBuilder->Picture(*pic);
    if (!obj || was != rdsShapePicture || !FShape) return;
    // The picture of a shape floats where the shape says; the shape's substitute is not read.
    for (auto it = FStack.rbegin(); it != FStack.rend(); ++it)
        if ((*it)->ShapeFlags & 1) {
            (*it)->ShapeFlags |= 2;
            break;
        }
    const TShape& s = *FShape;
    obj->IncludeMode(s.ByPage ? qzobjRelativeToPage : qzobjRelativeToParagraph);
    if (s.BelowText) obj->IncludeMode(qzobjObjectUnderText);
    if (s.Pos == 1) obj->IncludeMode(qzobjPositionInMargin);
    else if (s.Pos == 2) obj->IncludeMode(qzobjPositionAtCenter);
    else if (s.Pos == 3) obj->IncludeMode(qzobjPositionAtRight);
    obj->_SetRelXUntranslated(s.Left);
    obj->_SetRelYUntranslated(s.Top);
    const long long w = static_cast<long long>(s.Right) - s.Left, h = static_cast<long long>(s.Bottom) - s.Top;
    if (w > 0 && h > 0 && w <= INT32_MAX && h <= INT32_MAX) {
        obj->SetWidth(static_cast<int>(w));
        obj->SetHeight(static_cast<int>(h));
    }
    // \shpwr: 1 whole line, 2 around (side by \shpwrk), 3 none, 4 tight (as around).
    static constexpr TTextObjWrap kSides[] = {qzwrBoth, qzwrLeft, qzwrRight, qzwrAutomatic};
    if (s.Wr == 1) obj->SetWrap(qzwrUseWholeLine);
    else if (s.Wr == 3) obj->SetWrap(qzwrNone);
    else if (s.Wr == 2 || s.Wr == 4 || s.Wr == 5) obj->SetWrap(kSides[s.Wrk >= 0 && s.Wrk <= 3 ? s.Wrk : 0]);
    if (s.Rotation && obj->ObjRef()) obj->ObjRef()->SetRotation(s.Rotation);
}

// ---------------------------------------------------------------- clean-up

void TQzRTFReader::Cleanup() {
    if (FTooDeepTables > 0)
        Problem(20, u"RTF tables nested too deeply; inner tables flattened (" +
                        Ascii16(std::to_string(FTooDeepTables)) + u" times)");
    ResolveStyleLinks();
    if (!FRTFData) return;
    ApplyStyleOptions();
    ApplyDefaultCharAttrs();
    FWorkRTFData = FRTFData;
    TParagraph* last = FRTFData->LastPar();
    FBuilder->FinishTables();
    if (FOptParAsNewLine && last && last->ParagraphType() == qzIsSTDPar && last->CharCount() > 0 &&
        last->CharAt(last->CharCount() - 1) == 10)
        last->DeleteChar(last->CharCount() - 1);
}

}  // namespace lumvex
