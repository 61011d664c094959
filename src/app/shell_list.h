// TShellFilterProxy: the filter between the shell file list and the file system model.
#pragma once

#include <QSortFilterProxyModel>

#include <functional>

class QFileSystemModel;

namespace lumvex {

// Filters the entries of the shown folder through Accept while Filtered is on; rows
// elsewhere in the file system model (the folder's ancestors) always pass, so the
// view's root stays reachable.
class TShellFilterProxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit TShellFilterProxy(QFileSystemModel* source, QObject* parent = nullptr);

    // The folder whose entries are filtered (no trailing "/", except "/" itself).
    void SetFolder(const QString& folder);
    QString Folder() const { return folder_; }
    void SetFiltered(bool on);
    bool Filtered() const { return filtered_; }
    // Runs the filter again over the shown folder.
    void Refilter() { invalidateFilter(); }

    // Decides for one entry path (file or folder) of the shown folder.
    std::function<bool(const QString& path)> Accept;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QFileSystemModel* fs_;
    QString folder_;
    bool filtered_ = true;
};

}  // namespace lumvex
