// Shared helpers of the document tests: a document with props, the invariant checker and a deep-copy reader/writer.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "base/unicode.h"
#include "document/document.h"

namespace lumvex::testutil {

// UTF-8 for comparisons (readable failure messages).
inline std::string U8(std::u16string_view s) { return Utf16ToUtf8(s); }

// Checks the storage, object and tree invariants of every paragraph of a block.
inline void CheckBlock(const TQzRTFDataBlock& block) {
    const TParagraph* first = block.FirstParOrNull();
    if (!first) return;
    EXPECT_EQ(first->PrevPar(), nullptr);
    EXPECT_EQ(first->ParentPar(), nullptr);
    const TParagraph* prevInOrder = nullptr;
    for (const TParagraph* p = first; p; p = p->GetNext()) {
        EXPECT_EQ(p->RTFDataBlock(), &block);
        EXPECT_EQ(p->RTFProps(), block.RTFProps());
        EXPECT_GE(p->Capacity(), p->CharCount());
        if (p->CharCount() > 0) {
            EXPECT_GE(p->Capacity(), p->CharCount() + 1);
        }
        for (int i = 0; i < p->CharCount(); ++i) {
            const int ix = p->GetObjectIndex(i);
            if (!ix) continue;
            const TQzTextObj* o = p->ObjectRef(ix);
            EXPECT_NE(o, nullptr) << "object index without object";
            if (o) {
                EXPECT_EQ(o->FParentParObj, p);
            }
        }
        for (int r = 1; r <= p->ObjectRefCount(); ++r) {
            if (const TQzTextObj* o = p->ObjectRef(r)) {
                EXPECT_EQ(o->FParentParObj, p);
            }
        }
        if (p->NextPar()) {
            EXPECT_EQ(p->NextPar()->PrevPar(), p);
            EXPECT_EQ(p->NextPar()->ParentPar(), p->ParentPar());
        }
        if (p->ChildPar()) {
            EXPECT_EQ(p->ChildPar()->PrevPar(), nullptr);
            for (const TParagraph* c = p->ChildPar(); c; c = c->NextPar()) EXPECT_EQ(c->ParentPar(), p);
        }
        EXPECT_EQ(p->prev(), prevInOrder) << "reading order backwards differs";
        prevInOrder = p;
    }
}

// A document with its own props and a body.
struct DocFixture {
    TQzRTFDataCollection doc;
    TQzRTFDataBlock* body = nullptr;
    DocFixture() {
        doc.MakeRTFProps();
        body = doc.Body();
    }
    TParagraph* AddPar(TQzRTFDataBlock* b, std::u16string_view text) {
        TParagraph* p = b->FirstParOrNull() ? b->AppendNewPar(true) : b->FirstPar();
        p->Insert(0, text, 0u);
        return p;
    }
    // A table after "before" with rows x cols cells holding "r,c", each 1000 twips wide.
    TParagraph* Grid(int rows, int cols) {
        TParagraph* t = TParagraph::CreateTable(AddPar(body, u"before"));
        for (int r = 0; r < rows; ++r) {
            TParagraph* row = t->AppendNewRow(true);
            for (int c = 0; c < cols; ++c) {
                TParagraph* cell = row->AppendNewCell(true);
                cell->ASet(QzAT_COLWIDTH, 1000);
                cell->Insert(0, Utf8ToUtf16(std::to_string(r) + "," + std::to_string(c)), 0u);
            }
        }
        return t;
    }
    // A loaded block with one top paragraph per text.
    TQzRTFDataBlock* Loaded(std::initializer_list<std::u16string_view> texts) {
        TQzRTFDataBlock* b = doc.Append(qzIsOwnerSelected, qzraIgnored, u"", 0);
        for (auto t : texts) AddPar(b, t);
        return b;
    }
    std::string Text(const TQzRTFDataBlock* b) const { return Utf16ToUtf8(b->AsWidestring(u"|")); }
};

// Reader/writer stand-in: "writing" stores a deep copy of the block; reading hands it back.
// The copies use the props of the written block: those must outlive the registry.
class CopyRegistry : public IQzReaderWriterRegistry {
public:
    bool SaveBlock(TQzRTFDataCollection&, TQzRTFDataBlock& block, std::string_view, std::string& out) override {
        auto holder = std::make_unique<TQzRTFDataCollection>();
        holder->SetRTFProps(std::shared_ptr<TQzRTFProps>(block.RTFProps(), [](TQzRTFProps*) {}));
        TQzRTFDataBlock* copy = holder->Append(qzIsOwnerSelected, qzraIgnored, u"", 0);
        copy->AppendText(block);
        out = "copy:" + std::to_string(++FNext);
        FStore[out] = std::move(holder);
        return true;
    }
    TQzRTFDataBlock* LoadBlock(TQzRTFDataCollection& doc, std::string_view bytes, std::string_view format) override {
        FFormats.push_back(std::string(format));
        auto it = FStore.find(std::string(bytes));
        if (it == FStore.end()) return nullptr;
        TQzRTFDataBlock* b = doc.Append(qzIsOwnerSelected, qzraIgnored, u"", 0);
        b->AppendText(*it->second->Block(0));
        return b;
    }
    std::vector<std::string> FFormats;

private:
    std::map<std::string, std::unique_ptr<TQzRTFDataCollection>> FStore;
    int FNext = 0;
};

}  // namespace lumvex::testutil
