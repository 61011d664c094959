// TFileTreeModel: the found-file tree as a lazy Qt item model over TFoundFiles.
#pragma once

#include "app/model/file_list.h"

#include <QAbstractItemModel>

namespace lumvex {

// Top-level rows are the roots of the last FillFileTree (folder nodes, or files when
// flat); a folder row's children are its files. Nothing is copied per node: rows are
// computed from the tree data on demand, so 100,000 files cost no item objects.
class TFileTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    // The exact node hint (a folder hint holds a CR between its lines).
    static constexpr int HintRole = Qt::UserRole + 1;

    explicit TFileTreeModel(TFoundFiles& files, QObject* parent = nullptr);

    // FillFileTree inside one model reset: the view updates in one go.
    void Rebuild(bool flat);
    // Empties the files and the tree.
    void Clear();
    // The item behind an index (folder or file item), or null.
    TFileItem* ItemOf(const QModelIndex& index) const;
    TFoundFiles& Files() { return files_; }

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    TFoundFiles& files_;
};

}  // namespace lumvex
