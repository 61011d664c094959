// TShellFilterProxy: passes the shown folder's entries through the found-file filter.
#include "app/shell_list.h"

#include <QFileSystemModel>

namespace lumvex {

// The filter is dynamic, so rows the file system model adds later are filtered as they arrive.
TShellFilterProxy::TShellFilterProxy(QFileSystemModel* source, QObject* parent)
    : QSortFilterProxyModel(parent), fs_(source) {
    setSourceModel(source);
    setDynamicSortFilter(true);
}

// Setting the folder or the switch reapplies the filter at once.
void TShellFilterProxy::SetFolder(const QString& folder) {
    folder_ = folder;
    invalidateFilter();
}

void TShellFilterProxy::SetFiltered(bool on) {
    filtered_ = on;
    invalidateFilter();
}

bool TShellFilterProxy::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    if (!filtered_ || !Accept) return true;
    // Only rows whose parent path equals folder_ exactly reach Accept.
    if (fs_->filePath(sourceParent) != folder_) return true;
    return Accept(fs_->filePath(fs_->index(sourceRow, 0, sourceParent)));
}

}  // namespace lumvex
