// What was computed for the rows of a list (texts, badges, colours), kept until the list's model
// announces a change (data, rows, layout or reset), so painting, tooltips and size hints of a row
// compute it once per model version instead of once per call. A model whose rows change their look
// without announcing it (sizes, badges) hands a version of its rows, and a new version forgets them
// all. Holds the last few hundred rows asked for: a few screens of a long list. Interface thread only.
#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace bytemere {

template <typename Presentation>
class RowPresentationCache {
public:
    static constexpr qsizetype capacity = 512;

    // The presentation of `index`'s row: the one computed by `compute` since the model's last change.
    const Presentation& get(const QModelIndex& index, const std::function<Presentation(int row)>& compute)
    {
        watch(index.model());
        const int row = index.row();
        if (const auto found = rows_.constFind(row); found != rows_.constEnd()) {
            return *found;
        }
        if (rows_.size() >= capacity) {
            rows_.clear();
        }
        return *rows_.insert(row, compute(row));
    }

    // As above, for the rows of `version`: a row computed for another version is computed again.
    const Presentation& get(
        const QModelIndex& index, quint64 version, const std::function<Presentation(int row)>& compute)
    {
        if (version != version_) {
            rows_.clear();
            version_ = version;
        }
        return get(index, compute);
    }

private:
    void watch(const QAbstractItemModel* model)
    {
        if (model == model_) {
            return;
        }
        rows_.clear();
        // Connections end with the context: a new model, or this cache going, drops them. A model
        // destroyed leaves the pointer null, so its successor is watched even at the same address.
        context_ = std::make_unique<QObject>();
        model_ = model;
        if (model == nullptr) {
            return;
        }
        auto forget = [this] { rows_.clear(); };
        QObject* context = context_.get();
        QObject::connect(model, &QAbstractItemModel::dataChanged, context, forget);
        QObject::connect(model, &QAbstractItemModel::rowsInserted, context, forget);
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, context, forget);
        QObject::connect(model, &QAbstractItemModel::rowsMoved, context, forget);
        QObject::connect(model, &QAbstractItemModel::layoutChanged, context, forget);
        QObject::connect(model, &QAbstractItemModel::modelReset, context, forget);
    }

    QHash<int, Presentation> rows_;
    QPointer<const QAbstractItemModel> model_;
    std::unique_ptr<QObject> context_;
    quint64 version_ = 0;
};

} // namespace bytemere
