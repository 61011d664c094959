// TQzTextFinder: searching and replacing text in the cursor's block (wildcards, whole words,
// case rules, attribute filter).
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace lumvex {

class TParagraph;
class TQzRTFDataCursor;
class TQzOwnedCharAttrInterface;
class TQzFoundTextAttrInterface;

// The word-delimiter test of searching and formatting: codes 0..64 except the digits, the
// characters [ ] > # { } ( ) \ _ ~, the codes 130 132 133 139 145..148 155 160 171 187, and
// above 255 the code 733 and 8211..8260.
bool QzIsWordDelimiter(char16_t c);

class TQzTextFinder {
public:
    explicit TQzTextFinder(TQzRTFDataCursor* cursor);
    ~TQzTextFinder();

    // Search from the start (end) of the block; enters the body when the cursor has no block.
    void ToStart();
    void ToEnd();
    // Forgets the search position, the hit, the attribute filter and FDontIgnoreObjects.
    void Clear();
    bool Next(std::u16string_view s);
    bool prev(std::u16string_view s);
    bool FindAgain();
    void SelectText();
    bool MoveToFoundPositionStart();
    bool MoveToFoundPositionEnd();
    int DropMarkerAtFoundPosition(int offset);
    // Replaces every hit after the search position; answers the number of replacements.
    // An empty search text replaces nothing.
    int ReplaceAll(std::u16string_view source, std::u16string_view dest);
    // The same from the start of the block.
    int ReplaceAllW(std::u16string_view source, std::u16string_view dest);

    bool Found() const { return FDidFind; }
    TParagraph* FoundParagraph() const { return FDidFind ? FFindPar : nullptr; }
    int FoundPosInPar() const { return FFindPosInPar; }
    int FoundPosition() const;
    int FoundLength() const;
    std::u16string FoundText() const;
    // Replaces the hit (FWasProtected when protected text prevented it); the search goes on behind it.
    void SetFoundText(std::u16string_view text);
    TQzFoundTextAttrInterface& FoundAttr();
    TQzOwnedCharAttrInterface& CharAttr();
    void ParagraphFreed(const TParagraph* par);

    char16_t FWildCard = u'*';
    char16_t FendChar = 0;
    bool FWholeWord = false, FCaseSensitive = false, FEndAtWord = false, FEndAtSpace = false;
    bool FDontIgnoreObjects = false;
    char16_t FEndOfParChar = 13;
    std::u16string FFindString;
    TParagraph* FFindPar = nullptr;
    int FFindPosInPar = 0;
    TParagraph* FEndFindPar = nullptr;
    int FEndFindPosInPar = 0;
    bool FDidFind = false;
    bool FBackwards = false;
    bool FWasProtected = false;

private:
    int MatchAt(const TParagraph& p, int i) const;  // end of a hit starting at i, -1 when none
    bool Hit(TParagraph* p, int i);                  // a hit at i becomes the found text
    bool AttrOk(const TParagraph& p, int s, int e) const;
    bool Same(char16_t a, char16_t b) const;

    TQzRTFDataCursor* FCursor;
    std::unique_ptr<TQzOwnedCharAttrInterface> FCharAttr;
    std::unique_ptr<TQzFoundTextAttrInterface> FFoundCharAttr;
};

}  // namespace lumvex
