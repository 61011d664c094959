// TViewerDocument: one text of the viewer, shared by both views, with its encoding and flags.
#pragma once

#include "app/model/text_codec.h"

#include <Qsci/qscidocument.h>

#include <QObject>
#include <QString>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>

class QsciScintilla;

namespace lumvex {

// A file that cannot be read or written; the message says which and why.
class EViewerFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes bytes to a temporary file beside path and renames it over path. Throws
// EViewerFileError; path is then unchanged.
void WriteFileAtomically(const QString& path, const std::string& bytes);

// The text lives in a Scintilla document as UTF-8 bytes (see DecodeText: any file
// converts there and back exactly). Offsets given to and returned by this class count
// characters (code points; a byte that is no UTF-8 counts as one character).
class TViewerDocument : public QObject {
    Q_OBJECT
public:
    explicit TViewerDocument(QObject* parent = nullptr);
    ~TViewerDocument() override;

    const QsciDocument& Document() const { return doc_; }

    // Replaces the text with the file's, encoding chosen by DetectEncoding; the text is
    // not modified afterwards and has no undo steps. Throws EViewerFileError when the
    // file cannot be read (the text is then empty) and CodePageError for an unknown page.
    void LoadFromFile(const QString& path, int defaultCodePage, bool detectUnicode);
    void LoadFromBytes(const std::string& bytes, int defaultCodePage, bool detectUnicode);
    // The text in the given encoding; *lossless as EncodeText.
    std::string Bytes(const TTextEncoding& encoding, bool* lossless = nullptr) const;
    // Writes Bytes(encoding) atomically (temporary file beside path, then rename).
    // Throws EViewerFileError; the old file is then unchanged.
    void SaveToFile(const QString& path, const TTextEncoding& encoding) const;

    // Empties the text; without keepUndo the undo history goes too.
    void Clear(bool keepUndo = false);
    void SetText(const std::string& utf8);
    std::string TextUtf8() const;

    bool ReadOnly() const;
    void SetReadOnly(bool on);
    bool Modified() const;
    void SetModified(bool on);
    TTextEncoding Encoding() const { return encoding_; }
    void SetEncoding(const TTextEncoding& e) { encoding_ = e; }
    int CodePage() const { return encoding_.CodePage; }
    bool Signature() const { return encoding_.Signature; }

    qint64 LineCount() const;
    qint64 CharCount() const;
    // The character at offset; 0 beyond the end.
    char32_t CharAt(qint64 offset) const;
    // Conversions between character offsets and buffer byte positions (clamped).
    qint64 BytePos(qint64 charOffset) const;
    qint64 CharOffset(qint64 bytePos) const;

    // Where each view (by name) left this document: selection and first visible line.
    struct TViewPlace {
        long Anchor = 0, Caret = 0, FirstLine = 0;
    };
    std::map<QString, TViewPlace> Places;

    // The names of the document's schemes; empty for none.
    QString SyntaxScheme;
    QString ColorScheme;

    // The Scintilla that owns no window and works on this document.
    QsciScintilla& Worker() const { return *worker_; }

signals:
    // The text, the modified flag or the read-only flag changed.
    void Changed();

private:
    // Keeps Scintilla's per-line count of characters once the text holds a non-ASCII byte;
    // until then a character offset is a byte position and the index is not needed.
    void EnsureCharIndex();

    QsciDocument doc_;
    bool charIndex_ = false;  // the line character index is allocated
    std::unique_ptr<QsciScintilla> worker_;
    TTextEncoding encoding_;
};

}  // namespace lumvex
