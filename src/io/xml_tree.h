// The lenient XML reader: a byte scanner that reports tags, text, comments and CDATA, and the node
// tree built from those reports (package lists, relationships and property parts of DOCX files).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumvex {

// Structural problems the scanner reports; nothing is ever rejected.
enum TQzXMLErrorCode : int {
    qzxeClosedByOuterEnd = 0,  // an element was closed by the end tag of an enclosing element
    qzxeNoOpenElement = 1,     // an end tag without an open element of that name (ignored)
    qzxeOpenAtEnd = 2,         // elements still open at the end of the data (they are closed)
    qzxeTooDeep = 3,           // a start tag beyond kMaxXmlDepth open elements was read as empty
};

// One attribute: name as read, value unquoted and decoded.
struct TQzXMLParam {
    std::string Name, Value;
};
using TQzXMLParams = std::vector<TQzXMLParam>;

// Scans a byte buffer and reports what it finds to the virtual handlers below. Text is kept as
// 8-bit strings: bytes as read (UTF-8 input keeps its bytes), entities decoded into the same form.
class XmlScanner {
public:
    // Open elements beyond this depth are not nested further: deeper start tags count as empty.
    static constexpr int kMaxXmlDepth = 256;

    virtual ~XmlScanner() = default;

    // Reads data (up to its end or a zero byte). An element stack left by an earlier read is
    // discarded first.
    void Scan(std::string_view data);

    // The encoding named by the XML declaration (lower case); "windows-1252" before one is read.
    const std::string& Encoding() const { return FEncoding; }
    bool UTF8() const { return FUTF8; }
    void SetUTF8(bool on) { FUTF8 = on; }
    // Decodes character references and entities of an attribute value or text span (bytes below
    // 32 are kept; text spans drop them before they get here). Sets FHasUTF8 when the result holds
    // UTF-8 sequences made from references.
    std::string DecodeEntities(std::string_view text);

    // Options.
    std::vector<std::string> FIgnoredTags;  // lower-case names whose start tags are dropped
    bool FLoadEmptyParams = false;          // keep attributes whose value is empty
    bool FAllowEmptyParameters = false;     // keep attributes without "=" (value empty)
    bool FHTMLMode = false;                 // HTML's never-closed tags count as empty; "li" closes "li"
    bool FManageXML = false;                // the scanner itself examines "<?xml" for UTF-8
    bool FUseOnlyXMLEntities = true;        // (writing side; kept for the owner)
    std::vector<std::string> FXMLStyleSheet;  // "href" of each "?xml-stylesheet"

    // Events (optional; called after the virtual handlers).
    std::function<void(int code, std::size_t position)> FOnError;
    std::function<void()> FOnLoaded;

protected:
    // Handlers. StartTag receives the name as read, the attributes and whether it is empty.
    virtual void StartTag(std::string_view name, TQzXMLParams& params, bool empty) = 0;
    // An element was closed (by its end tag, an enclosing end tag, or the end of the data).
    virtual void EndTag(std::string_view name) = 0;
    virtual void Text(std::string&& text) = 0;  // decoded, not empty
    virtual void Comment(std::string_view text) = 0;
    virtual void CData(std::string_view bytes) = 0;
    virtual void Error(int code, std::size_t position);
    virtual void Loaded() {}

    // Open elements, outermost first, with their lower-case names.
    struct TOpen {
        std::string Name, Lower;
    };
    std::vector<TOpen> FStack;
    bool FHasUTF8 = false;        // the span just decoded produced UTF-8 sequences
    std::size_t FPosInData = 0;   // byte position of the span being reported

private:
    void ReportText(std::string_view span);
    void ReportTag(std::string_view span);
    void ReportComment(std::string_view span);
    void ParseParams(std::string_view text, TQzXMLParams& out);
    void CloseTo(std::size_t depth, bool reportEach);
    void AppendCode(std::uint32_t code, std::string& out);

    std::string FEncoding = "windows-1252";
    bool FUTF8 = false;
};

class XmlTree;

// A node: an element (with a name), a text node or the root (without). Children are owned and
// kept in document order; no operation recurses over the tree.
class XmlNode {
public:
    XmlNode(XmlTree* tree, XmlNode* owner) : FOwnerTree(tree), FOwner(owner) {}
    ~XmlNode();  // frees the subtree without recursion
    XmlNode(const XmlNode&) = delete;
    XmlNode& operator=(const XmlNode&) = delete;

    int Count() const { return static_cast<int>(FChildren.size()); }
    // The child at index; nullptr outside.
    XmlNode* GetSubElement(int index) const;
    XmlNode* Owner() const { return FOwner; }
    const std::string& Name() const { return FName; }
    const std::string& LowercaseName() const { return FLowercaseName; }
    bool NameEqual(std::string_view lowerCaseName) const { return FLowercaseName == lowerCaseName; }
    // Name part before the first ":" (empty without one).
    std::string_view NameSpace() const;
    const std::string& Content() const { return FContent; }

    // Value of the first attribute of that name (compared without case); a value still enclosed
    // in double quotes loses them. Empty when absent.
    std::string GetParamValue(std::string_view name) const;
    bool HasParam(std::string_view name) const;
    // The first attribute of that name has that value (both without case); an absent attribute
    // matches only an empty value.
    bool ParamvalueIs(std::string_view name, std::string_view value) const;
    // Depth first in document order over the descendants (nameless nodes are skipped with their
    // children): the first element named tagName (without case) whose attribute paramName has
    // paramValue (without case); any element of that name with an empty paramName. nullptr when none.
    XmlNode* FindParamRecursive(std::string_view tagName, std::string_view paramName = {},
                                std::string_view paramValue = {}) const;
    // The same test over the children of this node, then of its parent, up to the root.
    XmlNode* FindParamInherited(std::string_view tagName, std::string_view paramName = {},
                                std::string_view paramValue = {}) const;
    // The content as UTF-16: decoded from UTF-8 when it holds UTF-8 (or the tree is UTF-8), else
    // from the system code page; CDATA children and the text after them are appended.
    std::u16string ContentW() const;

    // --- fields
    XmlTree* FOwnerTree;
    XmlNode* FOwner;                 // parent; nullptr for the root
    std::string FName;               // tag name as read, with its prefix
    std::string FLowercaseName;
    int FNameLen = 0;
    bool FIsText = true;             // no name: the root or a text node
    bool FIsClosed = false;          // written as an empty tag
    bool FIsNew = true;              // created by the last read (false when merged in append mode)
    std::uint32_t FModes = 0;        // 1: CDATA node; 2: text goes to a text child
    std::string FContent;
    bool FContentIsUTF8 = false;
    std::string FTextAfter;          // text after this node inside its parent
    std::string FComment;            // comments before the element
    TQzXMLParams FParams;            // attributes in document order
    int FReadPos = 0;                // FReadCount when the element was read
    void* FObject = nullptr;         // free for the user
    std::vector<std::unique_ptr<XmlNode>> FChildren;
};

enum TQzXMLNodeMode : std::uint32_t { qzxmCData = 1, qzxmTextChild = 2 };

// Builds a tree of XmlNode from the scanner's reports.
class XmlTree : public XmlScanner {
public:
    XmlTree();
    // The data becomes the tree (cleared first unless in append mode).
    void LoadFromString(std::string_view text);
    // As LoadFromString, merging into the existing tree.
    void AppendFromString(std::string_view text);
    XmlNode* Tree() { return FFirst.get(); }
    // The first element child of the root (the document element), nullptr when none.
    XmlNode* DocumentElement() const;
    void Clear();
    int ReadCount() const { return FReadCount; }

    bool FAllowTextOutsideOfTags = false;  // text after child elements goes to a text child
    bool FAllowHTMLStyleText = false;      // ... or to the last closed element's FTextAfter
    bool FAppendMode = false;
    std::vector<std::pair<int, std::size_t>> FErrors;  // (code, position) of the last read

protected:
    void StartTag(std::string_view name, TQzXMLParams& params, bool empty) override;
    void EndTag(std::string_view name) override;
    void Text(std::string&& text) override;
    void Comment(std::string_view text) override;
    void CData(std::string_view bytes) override;
    void Error(int code, std::size_t position) override;

private:
    XmlNode* CurrentParent() const { return FParents.empty() ? FFirst.get() : FParents.back(); }

    std::unique_ptr<XmlNode> FFirst;
    int FReadCount = 0;
    XmlNode* FCurrentItem = nullptr;        // open element receiving text
    XmlNode* FCurrentClosedItem = nullptr;  // last empty element or CDATA node
    std::vector<XmlNode*> FParents;          // open elements that became parents, outermost first
    bool FReadingStyle = false;
    std::string FLastComment;
};

// The names the design gives these classes.
using TQzCustomXMLInterface = XmlScanner;
using TQzCustomXMLTree = XmlTree;
using TQzXMLOneLevel = XmlNode;

// Navigation over a tree for package parts (content types, relationships, properties).
enum TQzIoXMLInterfaceNavigateMode : int {
    qzxmlFromRoot = 0,       // first matching element below the root, depth first
    qzxmlInner = 1,          // first matching element below the current one
    qzxmlSibling = 2,        // next matching sibling of the current element
    qzxmlFirstChild = 3,     // first child of the current element
    qzxmlNextElement = 4,    // next sibling of the current element
};

class TQzIoXMLInterface {
public:
    // The tree of text; true when it has a document element.
    bool LoadFromString(std::string_view text);
    // Moves the current element on success; leaves it on failure.
    bool NavigateTo(TQzIoXMLInterfaceNavigateMode mode, std::string_view tagName = {},
                    std::string_view paramValue = {}, std::string_view paramName = {});
    // Attribute of the current element, or its text content without a name (UTF-8); empty
    // without a current element.
    std::string ReadValue(std::string_view paramName = {}) const;
    std::string ReadName() const;
    XmlNode* Current() const { return FCurrent; }
    XmlTree& Tree() { return FXMLTree; }

private:
    XmlTree FXMLTree;
    XmlNode* FCurrent = nullptr;
};

}  // namespace lumvex
