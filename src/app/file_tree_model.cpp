// TFileTreeModel: index arithmetic over the tree data and the node texts and hints.
#include "app/file_tree_model.h"

namespace lumvex {

namespace {
// internalId of a top-level row; a child row carries its parent's row + 1.
constexpr quintptr kTopLevel = 0;

QString FromUtf8(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
}  // namespace

TFileTreeModel::TFileTreeModel(TFoundFiles& files, QObject* parent) : QAbstractItemModel(parent), files_(files) {}

void TFileTreeModel::Rebuild(bool flat) {
    beginResetModel();
    files_.FillFileTree(flat);
    endResetModel();
}

void TFileTreeModel::Clear() {
    beginResetModel();
    files_.ClearFiles();
    endResetModel();
}

// A top-level index has internalId 0 and maps straight to its root's Item. A child index carries
// its parent's row + 1, so a file under top-level row 2 has id 3: roots[2] is its folder, and the
// file is FileList()[FirstChild + row]. Indexes of another model are rejected because their ids
// would mean nothing here.
TFileItem* TFileTreeModel::ItemOf(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != this) return nullptr;
    const auto& roots = files_.Roots();
    if (index.internalId() == kTopLevel) return roots[static_cast<std::size_t>(index.row())].Item;
    const TFileTreeNode& folder = roots[index.internalId() - 1];
    return files_.FileList()[static_cast<std::size_t>(folder.FirstChild + index.row())].get();
}

QModelIndex TFileTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (row < 0 || column != 0) return {};
    if (!parent.isValid()) {
        if (row >= static_cast<int>(files_.Roots().size())) return {};
        return createIndex(row, 0, kTopLevel);
    }
    // Only top-level rows have children, so the tree is two levels deep. The + 1 keeps a child's
    // id apart from kTopLevel, even for the children of row 0.
    if (parent.internalId() != kTopLevel || row >= rowCount(parent)) return {};
    return createIndex(row, 0, static_cast<quintptr>(parent.row()) + 1);
}

QModelIndex TFileTreeModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalId() == kTopLevel) return {};
    // The parent is rebuilt from the id alone: id 3 gives top-level row 2.
    return createIndex(static_cast<int>(child.internalId() - 1), 0, kTopLevel);
}

int TFileTreeModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) return static_cast<int>(files_.Roots().size());
    // File rows and columns other than 0 have no children. A folder's child count is its item's
    // SubCount.
    if (parent.column() != 0 || parent.internalId() != kTopLevel) return 0;
    const TFileItem* item = files_.Roots()[static_cast<std::size_t>(parent.row())].Item;
    return item->SubCount;
}

int TFileTreeModel::columnCount(const QModelIndex&) const { return 1; }

QVariant TFileTreeModel::data(const QModelIndex& index, int role) const {
    const TFileItem* item = ItemOf(index);
    if (!item) return {};
    switch (role) {
    case Qt::DisplayRole:
        return FromUtf8(TFoundFiles::NodeText(*item));
    case HintRole:
        return FromUtf8(TFoundFiles::NodeHint(*item));
    case Qt::ToolTipRole:
        // Tool tips break lines at LF only.
        return FromUtf8(TFoundFiles::NodeHint(*item)).replace(QChar('\r'), QChar('\n'));
    default:
        return {};
    }
}

}  // namespace lumvex
