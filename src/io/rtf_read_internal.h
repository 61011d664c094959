// Internal records of the RTF reader: group entries, saved block positions, fields and pictures.
#pragma once

#include <array>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "document/text_obj.h"
#include "io/rtf_reader.h"
#include "objects/qz_image.h"

namespace lumvex {

// One open group: its destination and the state a closing brace restores.
struct TQzRTFReader::TGroup {
    TQzRDS FDestination = rdsNorm;
    TQzCharAttr CharAttr;                 // attributes in force when the group was opened
    int FCurrentCodePage = 1252;
    int UnicodeSkip = 1;                  // fallback characters after \u
    int RunType = 0;                      // 0 low ANSI ("\\loch"), 1 high ANSI ("\\hich"), 2 double-byte ("\\dbch")
    std::array<int, 3> RunFont{-1, -1, -1};  // RTF font number of each run type
    bool InTable = false;
    std::vector<TQzRTFParValue> ParProps; // properties the next paragraph takes
    bool RestoresBlock = false;           // the group entered a block or text box of the builder
    int SavedTableDepth = 0;              // the table depth to restore with it
    int FieldSlot = 0;                    // 1-based field this group opened
    bool OwnsPicture = false;
    int InfoItem = -1;                    // info value the group collects
    bool BookmarkEnd = false;
    int StyleNr = -1;                     // style sheet entry: its RTF number; body: the paragraph style
    int BasedOnNr = -1, NextNr = -1;      // style sheet entry: the RTF numbers of its base and next style
    bool DefaultStyle = false;            // style sheet entry: "\\sdefault"
    int ListOverride = -1;                // style sheet entry: its list override number
    std::uint8_t ShapeFlags = 0;          // 1: the group holds a shape, 2: the shape has text of its own
};

// A field being read: the instruction and, once the result starts, what it became.
struct TQzRTFReader::TField {
    std::u16string Instruction;
    bool ResultStarted = false;
    TQzFieldState State;  // what the builder made of the instruction
};

// A picture being read: the words and bytes of the group.
struct TQzRTFReader::TPicture : TQzReadPictData {};

// The shape being read: its rectangle, anchor, wrap and the name of the property whose value comes.
struct TQzRTFReader::TShape {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool ByPage = false;      // \shpbypage: positioned relative to the page
    int Wr = -1, Wrk = 0;     // wrap kind and side
    bool BelowText = false;   // \shpfblwtxt1
    int Rotation = 0;         // degrees
    int Pos = 0;              // \\qzshppos: 1 in the margin, 2 centred, 3 at the right
    std::u16string PropName;  // the last \sn read
};

// Lists being read: the list table, the override table and the old-style numbering.
struct TQzRTFReader::TLists {
    struct TList {
        int ListId = 0;
        bool Simple = false;
        std::vector<std::unique_ptr<TQzTextStyle>> Levels;  // properties of each level read
        std::vector<int> StyleIds;                          // the numbering style of each level
    };
    std::vector<TList> Lists;
    std::unordered_map<int, std::size_t> ListIndex;      // list id -> first list of that id
    std::unordered_map<int, std::size_t> OverrideIndex;  // ls number -> first override of that number
    struct TOverride {
        int Ls = -1;
        int ListId = 0;
        int Start = -1;             // a start number for the list's first level
        std::vector<int> StyleIds;  // styles of its own when it has a start number
        bool Resolved = false;
    };
    std::vector<TOverride> Overrides;
    // The list, level and override being read.
    TList* CurList = nullptr;
    TQzTextStyle* CurLevel = nullptr;
    std::u16string LevelText;
    bool LevelTextSeen = false;  // the level being read has a level text
    TOverride Override;  // the override being read
    // Old-style numbering definition being read.
    std::unique_ptr<TQzTextStyle> PN;
    int PNLevel = 0;         // 1..9 outline level, 0 simple
    bool PNCont = false;     // the paragraph continues the list without a number
    std::u16string PNTextA, PNTextB;
    struct TPNGroup {
        int Group = 0;
        std::array<int, 9> Levels{};  // style id of each level, 0 when not defined yet
    };
    std::vector<TPNGroup> PNGroups;  // outline groups of old-style levels, in the order created
    std::vector<int> PNSimple;       // plain old-style numbering styles
    int NextGroup = 0;               // the next outline group number to hand out
    bool PNInParagraph = false;
    // Style sheet entries naming a list override, resolved once the lists are known.
    std::vector<std::pair<int, int>> StyleLs;  // document style id -> ls number
    std::vector<int> Created;                  // numbering styles created by this read
    std::unordered_set<int> CreatedSet;
};

// Section words being read (the builder keeps the sections, footnotes and text boxes).
struct TQzRTFReader::TSections {
    // The section words describe the builder's current section; the document's layout while
    // the first section is read.
    bool AnySection = false;  // a section break was read
    bool FacingP = false;     // the file asked for facing pages
    int Cols = 1, ColsX = 0, ColFlags = 0;  // columns of the section being read
};

}  // namespace lumvex
