// TQzFileSearchForm: controls, the Start/Stop state machine, drops and the "..." button.
#include "search/ui/search_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <thread>

namespace lumvex {

namespace {

// The engine's fields and callbacks use UTF-8 std::string, so these two helpers convert at each
// boundary with the Qt widgets.
std::string ToUtf8(const QString& s) { return s.toUtf8().toStdString(); }
QString FromUtf8(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// The local files of a drag, or none when it carries no local file.
QStringList LocalFiles(const QMimeData* mime) {
    // Only local-file URLs count. A drag carrying only web links gives an empty list, which the
    // event filter treats as nothing to drop.
    QStringList paths;
    if (!mime || !mime->hasUrls()) return paths;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile()) paths << url.toLocalFile();
    return paths;
}

}  // namespace

// Forwards the engine's progress to the dialog and lets the GUI run once per file.
class TQzFileSearchForm::Observer : public ISearchObserver {
public:
    // Holds a reference to the form. The form owns this observer through observer_, so the
    // observer never outlives the form.
    explicit Observer(TQzFileSearchForm& form) : form_(form) {}
    void StatusChanged(int panel, const std::string& text) override { form_.SetStatus(panel, FromUtf8(text)); }
    void FileTaken(const std::string& path) override {
        // Stop, Cancel, the close box and window moves reach the search only here.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // Runs after events have been pumped, so a Stop clicked in between has already asked the
        // engine to abort.
        if (form_.OnFileTaken) form_.OnFileTaken(path);
    }
    // The worker threads hold up the next result (a big file): the GUI stays responsive.
    void Waiting() override { QCoreApplication::processEvents(QEventLoop::AllEvents); }

private:
    TQzFileSearchForm& form_;
};

// prompts_ binds to the given port or to the shared default, so a given port must outlive the
// form. hardware_concurrency may return 0 when the core count is unknown.
TQzFileSearchForm::TQzFileSearchForm(QWidget* parent, IPromptPort* prompts)
    : QDialog(parent), prompts_(prompts ? *prompts : DefaultPromptPort()), observer_(std::make_unique<Observer>(*this)) {
    setObjectName("QzFileSearchForm");
    setWindowTitle("Search in Files");
    BuildControls();
    engine_.SetThreads(static_cast<int>(std::thread::hardware_concurrency()));
}

TQzFileSearchForm::~TQzFileSearchForm() = default;

void TQzFileSearchForm::BuildControls() {
    auto* root = new QVBoxLayout(this);
    root->setSizeConstraint(QLayout::SetFixedSize);  // fixed dialog border

    // Qt reads a single & as a mnemonic marker, so && shows one literal ampersand.
    auto* pathBox = new QGroupBox("Path (drag&&drop here)", this);
    auto* pathLayout = new QVBoxLayout(pathBox);
    auto* pathRow = new QHBoxLayout;
    edPath = new QLineEdit(pathBox);
    edPath->setObjectName("edPath");
    edPath->setMinimumWidth(420);
    btnSelectPath = new QPushButton("...", pathBox);
    btnSelectPath->setObjectName("btnSelectPath");
    // Without this, Enter in the path field could press "..." instead of the default Start button.
    btnSelectPath->setAutoDefault(false);
    btnSelectPath->setFixedWidth(32);
    pathRow->addWidget(edPath);
    pathRow->addWidget(btnSelectPath);
    pathLayout->addLayout(pathRow);
    chRecursive = new QCheckBox("Include Subdirectories", pathBox);
    chRecursive->setObjectName("chRecursive");
    pathLayout->addWidget(chRecursive);
    root->addWidget(pathBox);

    auto* maskBox = new QGroupBox("Mask (drag&&drop here)", this);
    auto* maskLayout = new QFormLayout(maskBox);
    edMask = new QComboBox(maskBox);
    edMask->setObjectName("edMask");
    edMask->setEditable(true);
    // Typed masks are used as they are but are never added to the drop-down list.
    edMask->setInsertPolicy(QComboBox::NoInsert);
    edMask->addItems({"*.PAS;*.DFM;*.INC", "*.CS", "*.CPP;*.C;*.H", "*.RTF;*.DOCX;*.ZVN"});
    edMask->setEditText("*.*");
    edMask->setToolTip("Include files. Drag files with CTRL to include *.ext");
    maskLayout->addRow(edMask);
    edExclMask = new QComboBox(maskBox);
    edExclMask->setObjectName("edExclMask");
    edExclMask->setEditable(true);
    edExclMask->setInsertPolicy(QComboBox::NoInsert);
    edExclMask->addItems({"*.BAK;*.TMP", "*.ZIP;*.EXE;*.DOCX;*.DOC;*.PNG;*.JPG;*.BMP"});
    edExclMask->setEditText("");
    edExclMask->setToolTip("Exclude files. Drag files with CTRL to exclude *.ext");
    maskLayout->addRow("Excluding", edExclMask);
    edMaxFileSize = new QLineEdit("2000", maskBox);
    edMaxFileSize->setObjectName("edMaxFileSize");
    maskLayout->addRow("Maximum Filesize in KB", edMaxFileSize);
    chSkipHistory = new QCheckBox("Skip history files: *.~*", maskBox);
    chSkipHistory->setObjectName("chSkipHistory");
    chSkipHistory->setChecked(true);
    maskLayout->addRow(chSkipHistory);
    chSkipBinary = new QCheckBox("Skip binary files", maskBox);
    chSkipBinary->setObjectName("chSkipBinary");
    chSkipBinary->setToolTip("Files with a NUL byte in their first 8 KiB");
    maskLayout->addRow(chSkipBinary);
    root->addWidget(maskBox);

    auto* textBox = new QGroupBox("Text", this);
    auto* textLayout = new QFormLayout(textBox);
    edText1 = new QLineEdit(textBox);
    edText1->setObjectName("edText1");
    textLayout->addRow(edText1);
    edText2 = new QLineEdit(textBox);
    edText2->setObjectName("edText2");
    textLayout->addRow("and in same line", edText2);
    chCaseSensitive = new QCheckBox("Case sensitive", textBox);
    chCaseSensitive->setObjectName("chCaseSensitive");
    textLayout->addRow(chCaseSensitive);
    chSearchDocuments = new QCheckBox("Search inside documents", textBox);
    chSearchDocuments->setObjectName("chSearchDocuments");
    chSearchDocuments->setToolTip("RTF, DOCX, HTML and native documents are searched in their text, one paragraph a line");
    textLayout->addRow(chSearchDocuments);
    root->addWidget(textBox);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnStart = new QPushButton("Start", this);
    btnStart->setObjectName("btnStart");
    btnClose = new QPushButton("Cancel", this);
    btnClose->setObjectName("btnClose");
    // Enter goes to the button made default below, not to whichever has the focus.
    btnStart->setAutoDefault(false);
    btnClose->setAutoDefault(false);
    btnStart->setDefault(true);
    buttons->addWidget(btnStart);
    buttons->addWidget(btnClose);
    root->addLayout(buttons);

    auto* statusBar = new QFrame(this);
    statusBar->setFrameShape(QFrame::StyledPanel);
    auto* statusLayout = new QHBoxLayout(statusBar);
    statusLayout->setContentsMargins(4, 2, 4, 2);
    // Plain text keeps file names holding angle brackets from being read as rich text. Panel 0
    // stays narrow and panel 1 takes the stretch.
    for (int i = 0; i < 2; ++i) {
        status_[i] = new QLabel(statusBar);
        status_[i]->setObjectName(QString("status%1").arg(i));
        status_[i]->setTextFormat(Qt::PlainText);
    }
    status_[0]->setMinimumWidth(60);
    status_[1]->setMinimumWidth(300);
    status_[1]->setMaximumWidth(420);
    statusLayout->addWidget(status_[0]);
    auto* sep = new QFrame(statusBar);
    sep->setFrameShape(QFrame::VLine);
    statusLayout->addWidget(sep);
    statusLayout->addWidget(status_[1], 1);
    root->addWidget(statusBar);

    connect(btnStart, &QPushButton::clicked, this, [this] { btnStartClick(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
    connect(btnSelectPath, &QPushButton::clicked, this, [this] { btnSelectPathClick(); });

    // Drops land on the path edit and on the line edits inside the two combos, not on the combos
    // themselves. That is why DropFiles accepts either a combo or its line edit.
    for (QWidget* w : {static_cast<QWidget*>(edPath), static_cast<QWidget*>(edMask->lineEdit()),
                       static_cast<QWidget*>(edExclMask->lineEdit())}) {
        w->setAcceptDrops(true);
        w->installEventFilter(this);
    }
}

// A snapshot of every control, with texts as UTF-8. The size limit is passed on as text, not as a
// number.
TSearchFields TQzFileSearchForm::Fields() const {
    TSearchFields f;
    f.Path = ToUtf8(edPath->text());
    f.Mask = ToUtf8(edMask->currentText());
    f.ExclMask = ToUtf8(edExclMask->currentText());
    f.MaxFileSize = ToUtf8(edMaxFileSize->text());
    f.Text1 = ToUtf8(edText1->text());
    f.Text2 = ToUtf8(edText2->text());
    f.Recursive = chRecursive->isChecked();
    f.CaseSensitive = chCaseSensitive->isChecked();
    f.SkipHistory = chSkipHistory->isChecked();
    f.SearchDocuments = chSearchDocuments->isChecked();
    f.SkipBinary = chSkipBinary->isChecked();
    return f;
}

// The inverse of Fields. Mask combos receive edit text, not a new list entry.
void TQzFileSearchForm::SetFields(const TSearchFields& f) {
    edPath->setText(FromUtf8(f.Path));
    edMask->setEditText(FromUtf8(f.Mask));
    edExclMask->setEditText(FromUtf8(f.ExclMask));
    edMaxFileSize->setText(FromUtf8(f.MaxFileSize));
    edText1->setText(FromUtf8(f.Text1));
    edText2->setText(FromUtf8(f.Text2));
    chRecursive->setChecked(f.Recursive);
    chCaseSensitive->setChecked(f.CaseSensitive);
    chSkipHistory->setChecked(f.SkipHistory);
    chSearchDocuments->setChecked(f.SearchDocuments);
    chSkipBinary->setChecked(f.SkipBinary);
}

// Any panel other than 0 or 1 reads as empty, and SetStatus ignores it.
QString TQzFileSearchForm::StatusText(int panel) const {
    return (panel == 0 || panel == 1) ? status_[panel]->text() : QString();
}

void TQzFileSearchForm::SetStatus(int panel, const QString& text) {
    if (panel == 0 || panel == 1) status_[panel]->setText(text);
}

// The search runs synchronously inside this call while the observer pumps events. A second click
// therefore re-enters here with InSearch_ set and only asks the engine to abort.
void TQzFileSearchForm::btnStartClick() {
    if (InSearch_) {
        engine_.RequestAbort();
        return;
    }
    btnStart->setText("Stop");
    SetStatus(0, QString());
    SetStatus(1, QString());
    InSearch_ = true;
    // A lone second text becomes the first. For example, Text1 empty and Text2 "foo" searches for
    // "foo" with no second text.
    if (edText1->text().isEmpty() && !edText2->text().isEmpty()) {
        edText1->setText(edText2->text());
        edText2->clear();
    }
    QString error;
    // A std::exception from the search is held until the buttons and status are reset, so the
    // error box appears over a dialog already back in its idle state.
    try {
        NowSearch();
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    InSearch_ = false;
    btnStart->setText("Start");
    // AbortNow still reports the stop after the search has returned, which selects "Stopped." over
    // "Done.".
    SetStatus(1, engine_.AbortNow() ? "Stopped." : "Done.");
    // With results, Close becomes the default so Enter leaves the dialog. Without results, Start
    // stays the default for another try.
    const bool found = !engine_.FoundList().empty();
    btnClose->setText(found ? "Close" : "Cancel");
    btnClose->setDefault(found);
    btnStart->setDefault(!found);
    btnClose->setFocus();
    if (!error.isEmpty()) prompts_.ShowError(this, error);
}

// Builds the engine parameters from the current controls and blocks until the engine returns.
void TQzFileSearchForm::NowSearch() {
    engine_.NowSearch(Fields().ToParams(), observer_.get());
}

// During a search, Cancel acts as Stop and the dialog stays open.
void TQzFileSearchForm::btnCloseClick() {
    if (InSearch_) {
        engine_.RequestAbort();
        return;
    }
    QDialog::reject();
}

void TQzFileSearchForm::reject() {
    // Escape and the window manager's close both arrive here; a search is stopped, not left.
    if (InSearch_) {
        engine_.RequestAbort();
        return;
    }
    QDialog::reject();
}

// Ignoring the event keeps the window open while the abort is requested. The user can close again
// once the search has stopped.
void TQzFileSearchForm::closeEvent(QCloseEvent* event) {
    if (InSearch_) {
        engine_.RequestAbort();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Each showing restores the idle buttons, since an earlier run may have left Close as the default.
void TQzFileSearchForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    btnClose->setText("Cancel");
    btnStart->setDefault(true);
    btnClose->setDefault(false);
    // AutoStart_ is consumed once, so a later hide and show does not start another search.
    const bool start = AutoStart_ && btnStart->isEnabled();
    AutoStart_ = false;
    // With a path already filled in, the search text is the next field to type in.
    if (!edPath->text().isEmpty()) edText1->setFocus();
    if (start) {
        // Queued, so the search runs once the dialog is on screen and its loop runs.
        QTimer::singleShot(0, this, [this] {
            // Re-checked when the timer fires, because by then the dialog may be hidden or already
            // searching.
            if (isVisible() && !InSearch_) btnStartClick();
        });
    }
}

void TQzFileSearchForm::btnSelectPathClick() {
    // Linux names need no dot, so "*" rather than "*.*" stands for every file.
    const QStringList files = prompts_.OpenFileNames(this, "Open", "All files (*)");
    // Cancelled: the fields stay unchanged.
    if (files.isEmpty()) return;
    std::vector<std::string> paths;
    for (const QString& f : files) paths.push_back(ToUtf8(f));
    // ApplySelectedFiles works on a copy of all the fields, but only Path and Mask are written
    // back to the controls.
    TSearchFields f = Fields();
    ApplySelectedFiles(f, paths);
    edPath->setText(FromUtf8(f.Path));
    edMask->setEditText(FromUtf8(f.Mask));
}

void TQzFileSearchForm::DropFiles(QWidget* target, const QStringList& paths, bool ctrlDown) {
    std::vector<std::string> list;
    for (const QString& p : paths) list.push_back(ToUtf8(p));
    // The path field takes DropOnPathField's result, with each dropped path tested for being a
    // directory through QFileInfo.
    if (target == edPath) {
        edPath->setText(FromUtf8(DropOnPathField(ToUtf8(edPath->text()), list, [](const std::string& p) {
            return QFileInfo(QString::fromUtf8(p)).isDir();
        })));
        return;
    }
    // target is the watched widget, which for the mask fields is a combo's line edit. Any other
    // widget ends the drop without a change.
    QComboBox* box = (target == edMask || target == edMask->lineEdit())         ? edMask
                     : (target == edExclMask || target == edExclMask->lineEdit()) ? edExclMask
                                                                                    : nullptr;
    if (!box) return;
    // Holding Ctrl drops the files' extensions as *.ext, as the tooltips say; otherwise the drop
    // adds their names.
    const TDropMode mode = ctrlDown ? TDropMode::dmExtensions : TDropMode::dmNames;
    box->setEditText(FromUtf8(DropOnMaskField(ToUtf8(box->currentText()), list, mode)));
}

bool TQzFileSearchForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both. Accepting the
        // enter event and every move keeps the drop cursor over the field.
        auto* e = static_cast<QDragMoveEvent*>(event);
        if (!LocalFiles(e->mimeData()).isEmpty()) {
            e->acceptProposedAction();
            return true;
        }
    } else if (event->type() == QEvent::Drop) {
        auto* e = static_cast<QDropEvent*>(event);
        const QStringList files = LocalFiles(e->mimeData());
        if (!files.isEmpty()) {
            DropFiles(qobject_cast<QWidget*>(watched), files, e->modifiers().testFlag(Qt::ControlModifier));
            e->acceptProposedAction();
            return true;
        }
    }
    // Drags without local files, and all other events, go on to the base filter.
    return QDialog::eventFilter(watched, event);
}

}  // namespace lumvex
