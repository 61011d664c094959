// TQzCustomHTMLTag: one angle-bracket tag read from reader input, with its attributes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "io/input_buffer.h"

namespace lumvex {

// What ReadCreate found after "<".
enum TQzTagType : int {
    qzttNoTag = 0,          // not a tag: the characters were pushed back
    qzttEmpty = 1,          // <name ... />
    qzttOpening = 2,        // <name ...>
    qzttClosing = 3,        // </name>
    qzttProcessing = 5,     // <?name ... ?>
    qzttComment = 6,        // <!-- ... --> or another <! declaration
    qzttStartFragment = 8,  // <!--StartFragment-->
    qzttEndFragment = 9,    // <!--EndFragment-->
    qzttCData = 10,         // <![CDATA[ ... ]]>
};

// How the reader reads tags.
struct TQzTagReadMode {
    bool NowUTF8 = false;       // the input is UTF-8: sequences in values become one character
    bool OptUTF8 = false;       // "-utf8": names are UTF-8 and values lose one pair of double quotes
    bool ExpectPrefix = false;  // attribute names may carry a namespace prefix ("w:val")
};

class TQzCustomHTMLTag {
public:
    static constexpr int kMaxNameLength = 50;      // longer names are no tag
    static constexpr int kCommentPiece = 999;      // comment text is stored in pieces of this size

    virtual ~TQzCustomHTMLTag() = default;

    // Reads one tag; "<" has been read. Sets Typ(); for qzttNoTag nothing stays consumed.
    void ReadCreate(TQzInputBuffer& in, const TQzTagReadMode& mode);

    TQzTagType Typ() const { return FTyp; }
    void SetTyp(TQzTagType t) { FTyp = t; }
    const std::u16string& Name() const { return FName; }
    const std::u16string& NameLowercase() const { return FNameLowercase; }
    void SetName(std::u16string_view name);
    // lowerCaseName must be lower case.
    bool NameEqual(std::u16string_view lowerCaseName) const { return FNameLowercase == lowerCaseName; }

    int ParamCount() const { return static_cast<int>(FValues.size()); }
    bool HasParam(std::u16string_view name) const { return ParamIndex(name) >= 0; }
    int ParamIndex(std::u16string_view name) const;  // name compared without case; -1 when absent
    const std::u16string& ParamName(int index) const { return FParamNames[static_cast<std::size_t>(index)]; }
    // The value as read (quotes kept); "" for a bad index.
    std::u16string ParamRawValue(int index) const;
    // name=value.
    std::u16string GetParam(int index) const;
    // The value without one pair of surrounding quotes (double or single).
    std::u16string ParamStringValue(int index) const;
    std::u16string ParamString(std::u16string_view name, std::u16string_view def = {}) const;
    // Integer value: "$" starts hexadecimal digits; otherwise the text up to its last digit
    // is converted. def when absent or not a number.
    int ParamValue(std::u16string_view name, int def) const;
    bool ParamEqual(std::u16string_view name, std::u16string_view value) const;  // without case
    bool ParamEqualsTrue(std::u16string_view name) const;   // "1" or "true"
    bool ParamEqualsFalse(std::u16string_view name) const;  // "0" or "false"
    // Index in values of the parameter's value (without case), -1 when absent.
    int ParamStringInArray(std::u16string_view name, const std::vector<std::u16string_view>& values) const;
    // The value with character references (&amp; &#65; &#x41;) decoded and "%%" / "%XX"
    // unescaped; escaped bytes are read as UTF-8 when they form it, else in the system code page.
    std::u16string NormalizedParamString(std::u16string_view name, std::u16string_view def = {}) const;
    void AddParam(std::u16string_view name, std::u16string_view value);
    // Appends name=value lines.
    void AssignParamsTo(std::vector<std::u16string>& strings) const;
    void Clear();

    // Named entities beyond the XML five (the HTML reader installs its full table); answers
    // false for an unknown name.
    static inline std::function<bool(std::u16string_view name, char32_t& ch)> OnNamedEntity;

protected:
    // An attribute "xmlns:prefix" was read (only when prefixes are expected).
    virtual void NamespaceFound(std::u16string_view /*prefix*/, std::u16string_view /*uri*/) {}

private:
    struct TReadState;
    void ReadName(TReadState& s, int first);
    void ReadAttributes(TReadState& s);
    void ReadBracketValue(TReadState& s, std::u16string& value);
    void ReadPlainValue(TReadState& s, int c, std::u16string& value);
    void ReadComment(TReadState& s);
    void ReadDeclaration(TReadState& s);
    void ReadCData(TReadState& s);

    std::vector<std::u16string> FValues;      // attribute values in input order
    std::vector<std::u16string> FParamNames;  // lower-cased names, parallel to FValues
    std::u16string FName, FNameLowercase;
    TQzTagType FTyp = qzttNoTag;
};

}  // namespace lumvex
