// Syntax and colour schemes: our XML definition texts, their parsed form, and applying them to a view.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

class QsciScintilla;

namespace lumvex {

// A definition text that cannot be applied. ClassName() is what error boxes show.
class ESchemeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    static const char* ClassName() { return "ESchemeError"; }
};

// Style classes a syntax scheme maps its styles to and a colour scheme colours.
// "default", "comment", "keyword", "keyword2", "string", "number", "operator",
// "preprocessor", "identifier", "tag", "attribute", "variable", "error".

// A parsed syntax scheme:
//   <syntax name="CPP" lexer="cpp" case="1">
//     <property name="fold" value="1"/>
//     <keywords set="0">int char ...</keywords>
//     <styles class="comment" ids="1 2 3"/>
//   </syntax>
// lexer names a lexer built into the view ("cpp", "python", "hypertext", ...), "null"
// for plain text, or "rules" for our own lexer driven by these elements:
//     <comment line="--"/>  <comment start="/*" end="*/"/>  <string quote="'"/>
//     <fold start="do select" end="end"/>  <fold open="(" close=")"/>
// The rules lexer styles 0 default, 1 comment, 2 keyword, 3 string, 4 number, 5 operator.
struct TSyntaxScheme {
    QString Name;
    QString Lexer;
    bool CaseSensitive = true;
    std::vector<std::pair<QString, QString>> Properties;
    std::map<int, QString> Keywords;         // keyword set number -> words separated by blanks
    std::map<int, QString> StyleClass;       // style number -> class
    // Rules lexer only.
    QStringList LineComments;
    std::vector<std::pair<QString, QString>> BlockComments;
    QString Quotes;
    QStringList FoldStartWords, FoldEndWords;
    QString FoldOpenChars, FoldCloseChars;
};

// A parsed colour scheme:
//   <colors name="VSLight"><class name="default" fore="#000000" back="#ffffff" bold="0"/>...
//   <margin fore=".." back=".."/><caretline back=".."/><selection back=".."/></colors>
struct TStyleColor {
    QColor Fore, Back;   // invalid: the default class's colour
    bool Bold = false;
    bool Italic = false;
};
struct TColorScheme {
    QString Name;
    std::map<QString, TStyleColor> Classes;
    QColor MarginFore, MarginBack, CaretLine, Selection;
};

// Throws ESchemeError with a message that names the fault (bad XML, wrong root
// element, unknown lexer, missing name, bad number or colour).
TSyntaxScheme ParseSyntaxScheme(const QString& text);
TColorScheme ParseColorScheme(const QString& text);

// A named collection of definition texts, in menu order.
class TSchemeCollection {
public:
    void Set(const QString& name, const QString& text);
    QString Text(const QString& name) const;  // empty when there is none
    bool Contains(const QString& name) const;
    QStringList Names() const;
    void Clear() { items_.clear(); }

private:
    std::vector<std::pair<QString, QString>> items_;
};

// The built-in collections: the 20 syntax schemes and 8 colour schemes.
TSchemeCollection BuiltInSyntaxSchemes();
TSchemeCollection BuiltInColorSchemes();

// Sets view's lexer, keywords, fold rules and colours; syntax null for plain text.
// The view font is the base of every style.
void ApplySchemes(QsciScintilla& view, const TSyntaxScheme* syntax, const TColorScheme& colors, const QFont& font);
// The rules lexer: styles and folds the view's document from the line that holds
// the first unstyled position to the line that holds endPos.
void StyleWithRules(QsciScintilla& view, const TSyntaxScheme& syntax, long endPos);

}  // namespace lumvex
