// Internal records of the RTF reader: group entries, saved block positions, fields and pictures.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "document/text_obj.h"
#include "io/rtf_reader.h"

namespace lumvex {

// One open group: its destination and the state a closing brace restores.
struct TQzRTFReader::TGroup {
    TQzRDS FDestination = rdsNorm;
    TQzCharAttr CharAttr;                 // attributes in force when the group was opened
    int FCurrentCodePage = 1252;
    int UnicodeSkip = 1;                  // fallback characters after \u
    bool InTable = false;
    std::vector<TQzRTFParValue> ParProps; // properties the next paragraph takes
    std::unique_ptr<TBlockContext> Restore;  // set when the group switched to another block
    int FieldSlot = 0;                    // 1-based field this group opened
    bool OwnsPicture = false;
    int InfoItem = -1;                    // info value the group collects
    bool BookmarkEnd = false;
    int StyleNr = -1;                     // style sheet entry: its RTF number; body: the paragraph style
};

// Reading position saved when a header, footer or footnote group switches blocks.
struct TQzRTFReader::TBlockContext {
    TQzRTFDataBlock* WorkBlock = nullptr;
    TParagraph* Current = nullptr;
    int ParLevel = 0;
    bool PendingPar = true;
    int TableDepth = 0;
    std::vector<std::unique_ptr<TQzRTFTableStack>> Tables;
};

// A field being read: the instruction and, once the result starts, what it became.
struct TQzRTFReader::TField {
    std::u16string Instruction;
    bool ResultStarted = false;
    bool SkipResult = false;
    TQzTextObjType ClosingType = qzobjCustom;  // a pair to close when the field ends
    bool NeedsClosing = false;
};

// A picture being read: kept as bytes with its type and size for the writer.
struct TQzRTFReader::TPicture {
    std::string Hex;       // hex digits as read
    std::string Binary;    // \bin data
    std::u16string Type = u"unknown";
    int PicW = 0, PicH = 0, PicWGoal = 0, PicHGoal = 0, ScaleX = 100, ScaleY = 100;
};

}  // namespace lumvex
