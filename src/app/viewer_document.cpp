// TViewerDocument: loading and saving through the exact codec, counts and offsets in characters.
#include "app/viewer_document.h"

#include <Qsci/qsciscintilla.h>

#include "base/atomic_file.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace lumvex {

namespace {
using Sci = QsciScintillaBase;
}

// worker_ is a QsciScintilla used only as an editing engine on doc_. setUtf8 makes it hold UTF-8,
// which TextUtf8, BytePos and CharOffset rely on.
TViewerDocument::TViewerDocument(QObject* parent) : QObject(parent), worker_(std::make_unique<QsciScintilla>()) {
    worker_->setUtf8(true);
    worker_->setDocument(doc_);
    // Undo collection starts on; LoadFromBytes and Clear turn it off only around their own edits.
    worker_->SendScintilla(Sci::SCI_SETUNDOCOLLECTION, 1);
    connect(worker_.get(), &QsciScintilla::SCN_MODIFIED, this,
            [this](int, int type, const char* text, int length, int, int, int, int, int, int) {
                // An insert carrying any byte of 0x80 or above builds the UTF-32 character index
                // once. Before that the text is ASCII, so byte positions equal character offsets.
                if ((type & Sci::SC_MOD_INSERTTEXT) && !charIndex_ && text &&
                    std::any_of(text, text + length, [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
                    EnsureCharIndex();
                // Only inserts and deletes emit Changed; styling does not.
                if (type & (Sci::SC_MOD_INSERTTEXT | Sci::SC_MOD_DELETETEXT)) emit Changed();
            });
    // Reaching or leaving the save point, for instance by undo, also emits Changed, so Modified()
    // watchers update.
    connect(worker_.get(), &QsciScintilla::SCN_SAVEPOINTREACHED, this, [this] { emit Changed(); });
    connect(worker_.get(), &QsciScintilla::SCN_SAVEPOINTLEFT, this, [this] { emit Changed(); });
}

TViewerDocument::~TViewerDocument() = default;

// The index is one-way: once allocated it stays, and Scintilla keeps it current on every edit.
void TViewerDocument::EnsureCharIndex() {
    if (charIndex_) return;
    charIndex_ = true;
    worker_->SendScintilla(Sci::SCI_ALLOCATELINECHARACTERINDEX, static_cast<unsigned long>(Sci::SC_LINECHARACTERINDEX_UTF32));
}

void TViewerDocument::LoadFromFile(const QString& path, int defaultCodePage, bool detectUnicode) {
    QFile file(path);
    // Each failure empties the document before throwing EViewerFileError, so earlier content does
    // not survive a failed load. A folder path fails as "does not exist".
    if (!QFileInfo(path).isFile()) {
        Clear();
        throw EViewerFileError("Cannot open file \"" + path.toStdString() + "\". The file does not exist.");
    }
    if (!file.open(QIODevice::ReadOnly)) {
        Clear();
        throw EViewerFileError("Cannot open file \"" + path.toStdString() + "\". " + file.errorString().toStdString());
    }
    const QByteArray data = file.readAll();
    // A read error after a successful open gets its own message.
    if (file.error() != QFileDevice::NoError) {
        Clear();
        throw EViewerFileError("Cannot read file \"" + path.toStdString() + "\". " + file.errorString().toStdString());
    }
    LoadFromBytes(std::string(data.constData(), static_cast<std::size_t>(data.size())), defaultCodePage, detectUnicode);
}

void TViewerDocument::LoadFromBytes(const std::string& bytes, int defaultCodePage, bool detectUnicode) {
    // Detection and decoding happen before the document is touched, and encoding_ records what was
    // used.
    const TTextEncoding enc = DetectEncoding(bytes, defaultCodePage, detectUnicode);
    const std::string text = DecodeText(bytes, enc);
    encoding_ = enc;
    const bool ro = ReadOnly();
    // Read-only is lifted for the replacement and restored afterwards, because Scintilla refuses
    // edits to a read-only document.
    SetReadOnly(false);
    // With undo collection off, the load cannot be undone. Emptying the buffer and setting the
    // save point then leave the document unmodified.
    worker_->SendScintilla(Sci::SCI_SETUNDOCOLLECTION, 0);
    worker_->SendScintilla(Sci::SCI_CLEARALL);
    // The index is built before the text goes in, so it fills as the text is appended.
    if (!IsAsciiOnly(text)) EnsureCharIndex();
    worker_->SendScintilla(Sci::SCI_APPENDTEXT, static_cast<unsigned long>(text.size()), text.data());
    worker_->SendScintilla(Sci::SCI_SETUNDOCOLLECTION, 1);
    worker_->SendScintilla(Sci::SCI_EMPTYUNDOBUFFER);
    worker_->SendScintilla(Sci::SCI_SETSAVEPOINT);
    SetReadOnly(ro);
}

std::string TViewerDocument::TextUtf8() const {
    const auto len = static_cast<std::size_t>(worker_->SendScintilla(Sci::SCI_GETLENGTH));
    if (len == 0) return {};
    // The gap is closed and the buffer read in one piece, NUL bytes included.
    const auto* p = reinterpret_cast<const char*>(worker_->SendScintilla(Sci::SCI_GETCHARACTERPOINTER));
    // The pointer is copied at once because it stays valid only until the next edit.
    return std::string(p, len);
}

std::string TViewerDocument::Bytes(const TTextEncoding& encoding, bool* lossless) const {
    return EncodeText(TextUtf8(), encoding, lossless);
}

void TViewerDocument::SaveToFile(const QString& path, const TTextEncoding& encoding) const {
    // Saving does not touch the save point, so Modified() stays true until SetModified(false).
    WriteFileAtomically(path, Bytes(encoding));
}

void WriteFileAtomically(const QString& path, const std::string& bytes) {
    // The core's save: links followed, devices written into, mode and owner kept.
    std::string why;
    const std::string name = path.toUtf8().toStdString();
    // The qualified call picks the overload that takes a UTF-8 std::string path, and its reason
    // why is added to the message.
    if (!lumvex::WriteFileAtomically(name, bytes, &why))
        throw EViewerFileError("Cannot write file \"" + name + "\". " + why + ".");
}

// With keepUndo the clearing is an undoable edit that leaves the save point. Without it, history
// is discarded and the empty document is unmodified.
void TViewerDocument::Clear(bool keepUndo) {
    const bool ro = ReadOnly();
    SetReadOnly(false);
    if (!keepUndo) worker_->SendScintilla(Sci::SCI_SETUNDOCOLLECTION, 0);
    worker_->SendScintilla(Sci::SCI_CLEARALL);
    if (!keepUndo) {
        worker_->SendScintilla(Sci::SCI_SETUNDOCOLLECTION, 1);
        worker_->SendScintilla(Sci::SCI_EMPTYUNDOBUFFER);
        worker_->SendScintilla(Sci::SCI_SETSAVEPOINT);
    }
    SetReadOnly(ro);
}

void TViewerDocument::SetText(const std::string& utf8) {
    // Unlike LoadFromBytes, this keeps undo collection and read-only as they are, so the
    // replacement is recorded as a clear plus an append.
    worker_->SendScintilla(Sci::SCI_CLEARALL);
    worker_->SendScintilla(Sci::SCI_APPENDTEXT, static_cast<unsigned long>(utf8.size()), utf8.data());
}

bool TViewerDocument::ReadOnly() const { return worker_->SendScintilla(Sci::SCI_GETREADONLY) != 0; }

void TViewerDocument::SetReadOnly(bool on) {
    if (on == ReadOnly()) return;
    worker_->SendScintilla(Sci::SCI_SETREADONLY, on ? 1 : 0);
    // Changed is emitted only when the flag actually switches.
    emit Changed();
}

bool TViewerDocument::Modified() const { return worker_->SendScintilla(Sci::SCI_GETMODIFY) != 0; }

void TViewerDocument::SetModified(bool on) {
    // false moves the save point to the current state, while true leaves it only when the document
    // is not already modified.
    if (!on) {
        worker_->SendScintilla(Sci::SCI_SETSAVEPOINT);
        return;
    }
    if (Modified()) return;
    // Scintilla knows no "modified" switch: an empty undoable action leaves the save point.
    const bool ro = ReadOnly();
    // Adding the undo action is an edit, so read-only must be lifted for it.
    SetReadOnly(false);
    worker_->SendScintilla(Sci::SCI_ADDUNDOACTION, 0UL, 0L);
    SetReadOnly(ro);
}

// Scintilla counts an empty document as one line.
qint64 TViewerDocument::LineCount() const { return worker_->SendScintilla(Sci::SCI_GETLINECOUNT); }

qint64 TViewerDocument::CharCount() const {
    const long len = worker_->SendScintilla(Sci::SCI_GETLENGTH);
    return CharOffset(len);
}

qint64 TViewerDocument::BytePos(qint64 charOffset) const {
    if (charOffset <= 0) return 0;
    // Without the index the text is ASCII, so the offset is the byte position, capped at the
    // length.
    if (!charIndex_) return std::min<qint64>(charOffset, worker_->SendScintilla(Sci::SCI_GETLENGTH));
    // Finds the line holding the character, then steps forward from that line's first byte by the
    // characters left. For a line starting at byte 10 and character 8, charOffset 11 steps 3
    // characters from byte 10.
    const long line = worker_->SendScintilla(Sci::SCI_LINEFROMINDEXPOSITION, static_cast<unsigned long>(charOffset),
                                             static_cast<long>(Sci::SC_LINECHARACTERINDEX_UTF32));
    const long lineByte = worker_->SendScintilla(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    const long lineChar = worker_->SendScintilla(Sci::SCI_INDEXPOSITIONFROMLINE, static_cast<unsigned long>(line),
                                                 static_cast<long>(Sci::SC_LINECHARACTERINDEX_UTF32));
    const long len = worker_->SendScintilla(Sci::SCI_GETLENGTH);
    const long pos = worker_->SendScintilla(Sci::SCI_POSITIONRELATIVE, static_cast<unsigned long>(lineByte),
                                            static_cast<long>(charOffset - lineChar));
    // POSITIONRELATIVE answers 0 when the offset runs past the end.
    if (pos == 0 && charOffset - lineChar > 0) return len;
    return pos;
}

qint64 TViewerDocument::CharOffset(qint64 bytePos) const {
    const long len = worker_->SendScintilla(Sci::SCI_GETLENGTH);
    // Positions outside 0..length are clamped first.
    bytePos = std::clamp<qint64>(bytePos, 0, len);
    if (!charIndex_) return bytePos;
    const long line = worker_->SendScintilla(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(bytePos));
    const long lineByte = worker_->SendScintilla(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    const long lineChar = worker_->SendScintilla(Sci::SCI_INDEXPOSITIONFROMLINE, static_cast<unsigned long>(line),
                                                 static_cast<long>(Sci::SC_LINECHARACTERINDEX_UTF32));
    // Adds the characters before the line to those from the line start to bytePos. For a first
    // line "aéb", bytePos 3 gives 0 + 2.
    return lineChar + worker_->SendScintilla(Sci::SCI_COUNTCHARACTERS, static_cast<unsigned long>(lineByte),
                                             static_cast<long>(bytePos));
}

char32_t TViewerDocument::CharAt(qint64 offset) const {
    // Out-of-range offsets return 0, the same value as a NUL character.
    if (offset < 0 || offset >= CharCount()) return 0;
    const long start = static_cast<long>(BytePos(offset));
    // POSITIONAFTER finds the end of the character at start, so a multi-byte sequence is read
    // whole.
    const long end = worker_->SendScintilla(Sci::SCI_POSITIONAFTER, static_cast<unsigned long>(start));
    std::string bytes;
    for (long p = start; p < end; ++p)
        bytes += static_cast<char>(worker_->SendScintilla(Sci::SCI_GETCHARAT, static_cast<unsigned long>(p)));
    // One code point, or the single byte that is no UTF-8.
    const QString s = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    // A lone byte is returned as its value, for example 0x41 for "A" or 0xE9 for a byte that is
    // not valid UTF-8.
    if (bytes.size() == 1) return static_cast<unsigned char>(bytes[0]);
    return s.isEmpty() ? 0 : s.toUcs4().value(0);
}

}  // namespace lumvex
