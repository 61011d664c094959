// TPlainViewer: tabs of read-only QScintilla documents, opened at a given line.
#include "app/file_viewer.h"

#include "base/code_page.h"

#include <Qsci/qsciscintilla.h>

#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QLineEdit>
#include <QSplitter>
#include <QStringDecoder>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace lumvex {

namespace {

// File bytes as text: UTF-8 when they are valid UTF-8, else the system code page.
QString DecodeFileBytes(const QByteArray& bytes) {
    QString text;
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    text = decoder.decode(bytes);
    if (!decoder.hasError()) return text;
    std::u16string u = CodePage::System().Decode(std::string_view(bytes.constData(), bytes.size()));
    return QString::fromUtf16(u.data(), static_cast<qsizetype>(u.size()));
}

void SetUpView(QsciScintilla* e) {
    e->setUtf8(true);
    e->setMarginLineNumbers(0, true);
    e->setMarginWidth(0, "000000");
    e->setReadOnly(true);
    // The found line stays marked while the tree or the found-line list has the focus.
    e->setCaretLineBackgroundColor(QColor(255, 248, 200));
    e->SendScintilla(QsciScintillaBase::SCI_SETCARETLINEVISIBLEALWAYS, 1);
}

}  // namespace

TPlainViewer::TPlainViewer(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    edFileName = new QLineEdit(this);
    edFileName->setObjectName("edFileName");
    edFileName->setReadOnly(true);
    Tabs = new QTabBar(this);
    Tabs->setObjectName("Tabs");
    Tabs->setExpanding(false);
    Tabs->setDocumentMode(true);
    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName("Splitter1");
    Edit1 = new QsciScintilla(Splitter1);
    Edit1->setObjectName("Edit1");
    Edit2 = new QsciScintilla(Splitter1);
    Edit2->setObjectName("Edit2");
    SetUpView(Edit1);
    SetUpView(Edit2);
    Edit2->hide();
    layout->addWidget(edFileName);
    layout->addWidget(Tabs);
    layout->addWidget(Splitter1, 1);
    ApplyViewSettings(0, settings_[0]);
    ApplyViewSettings(1, settings_[1]);
    connect(Tabs, &QTabBar::currentChanged, this, [this](int i) {
        if (i >= 0 && i < static_cast<int>(documents_.size()) && i != currentIdx_) ShowDocument(i);
    });
}

TPlainViewer::~TPlainViewer() = default;

int TPlainViewer::TabCount() const { return Tabs->count(); }
QString TPlainViewer::TabCaption(int i) const { return Tabs->tabText(i); }

int TPlainViewer::AddTab(const QString& fileName) {
    documents_.emplace_back();
    fileNames_ << fileName;
    const QSignalBlocker block(Tabs);
    const int idx = Tabs->addTab(fileName.isEmpty() ? QString("File view") : QFileInfo(fileName).fileName());
    // A tab bar not yet shown does not tell its layout that its height changed.
    Tabs->updateGeometry();
    return idx;
}

void TPlainViewer::ShowDocument(int idx) {
    currentIdx_ = idx;
    Edit1->setDocument(documents_[static_cast<std::size_t>(idx)]);
    Edit2->setDocument(documents_[static_cast<std::size_t>(idx)]);
    Edit1->setReadOnly(true);
    edFileName->setText(fileNames_[idx]);
    const QSignalBlocker block(Tabs);
    Tabs->setCurrentIndex(idx);
}

void TPlainViewer::NewDocument() {
    ShowDocument(AddTab(QString()));
}

bool TPlainViewer::OpenFileInViewer(const QString& path, qint64 line, bool reuseTab) {
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return false;

    int idx = static_cast<int>(fileNames_.indexOf(path));
    if (idx < 0) {
        if (reuseTab && currentIdx_ >= 0) {
            idx = currentIdx_;
            documents_[static_cast<std::size_t>(idx)] = QsciDocument();
            fileNames_[idx] = path;
            Tabs->setTabText(idx, QFileInfo(path).fileName());
        } else {
            idx = AddTab(path);
        }
    }
    ShowDocument(idx);
    Edit1->setReadOnly(false);
    Edit1->setText(DecodeFileBytes(bytes));
    Edit1->setModified(false);
    // This stand-in only shows files; editing (and "Open Files as Readonly") comes with the full viewer.
    Edit1->setReadOnly(true);
    GotoLine(line);
    if (OnFileLoaded) OnFileLoaded(path);
    return true;
}

void TPlainViewer::GotoLine(qint64 line) {
    const int l = static_cast<int>(std::clamp<qint64>(line, 0, INT_MAX));
    Edit1->setCursorPosition(l, 0);
    Edit1->setFirstVisibleLine(std::max(0, l - 3));
    Edit1->ensureLineVisible(l);
}

QString TPlainViewer::CurrentFileName() const {
    return currentIdx_ >= 0 ? fileNames_[currentIdx_] : QString();
}

bool TPlainViewer::CurrentModified() const { return currentIdx_ >= 0 && Edit1->isModified(); }

void TPlainViewer::ClearDocuments() {
    Edit1->setDocument(QsciDocument());
    Edit2->setDocument(QsciDocument());
    currentIdx_ = -1;
    const QSignalBlocker block(Tabs);
    while (Tabs->count() > 0) Tabs->removeTab(0);
    documents_.clear();
    fileNames_.clear();
    edFileName->clear();
}

TViewSettings TPlainViewer::ViewSettings(int view) const { return settings_[view == 1 ? 1 : 0]; }

void TPlainViewer::ApplyViewSettings(int view, const TViewSettings& s) {
    settings_[view == 1 ? 1 : 0] = s;
    QsciScintilla* e = view == 1 ? Edit2 : Edit1;
    QFont font(QString::fromStdString(s.FontName), s.FontSize > 0 ? s.FontSize : 11);
    font.setStyleHint(QFont::Monospace);
    font.setBold(s.FontBold);
    font.setItalic(s.FontItalic);
    font.setStrikeOut(s.FontStrikeOut);
    font.setUnderline(s.FontUnderline);
    e->setFont(font);
    e->setMarginsFont(font);
    e->setWhitespaceVisibility(s.ShowSpace ? QsciScintilla::WsVisible : QsciScintilla::WsInvisible);
    e->setEolVisibility(s.ShowCR || s.ShowLF || s.ShowCRLF);
    e->setIndentationsUseTabs(s.UseTabs);
    e->setAutoIndent(s.AutoIndent);
    e->setCaretLineVisible(s.HighlightSelectedLine);
    e->setWrapMode(s.WrapMode == 0 ? QsciScintilla::WrapNone : QsciScintilla::WrapWord);
}

}  // namespace lumvex
