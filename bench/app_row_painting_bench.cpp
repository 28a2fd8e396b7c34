// Painting the rows of the lists and the map's hover card, as the interface thread does on every frame
// that shows them: a screenful of tree rows, of recommendation headers and instance rows, their size
// hints (the list relays them out on every change), safety capsules, and the hover card.
#include "app/browse/TreeListView.h"
#include "app/browse/TreeRowDelegate.h"
#include "app/maps/HoverCard.h"
#include "app/model/app/AppModel.h"
#include "app/model/browse/TreeOutlineModel.h"
#include "app/model/desktop/IconLoading.h"
#include "app/model/desktop/IconStore.h"
#include "app/model/session/ScanSessionModel.h"
#include "app/recommendations/RecommendationRowDelegate.h"
#include "app/widgets/SafetyBadge.h"
#include "bench/bench_outline.h"
#include "core/scan/InMemoryFileSystem.h"
#include "core/scan/VirtualFSBuilder.h"

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QStringListModel>
#include <QTemporaryDir>

#include <memory>
#include <string>

#include <benchmark/benchmark.h>

namespace {

using namespace bytemere;

// Rows painted per round, about one screenful; the capsule benchmark reuses it as the number of
// capsules.
constexpr int screenRows = 40;

// Builds the style option a list view would pass its delegate: palette and state from the
// viewport, the view's font, `rect` as the row's place, and the selected flag when `selected`. The
// size-hint calls pass an empty rect because only the size is asked.
QStyleOptionViewItem rowOption(const QAbstractItemView& view, const QRect& rect, bool selected)
{
    QStyleOptionViewItem option;
    option.initFrom(view.viewport());
    option.widget = &view;
    option.rect = rect;
    option.font = view.font();
    option.state = QStyle::State_Enabled | (selected ? QStyle::State_Selected : QStyle::State_None);
    return option;
}

// --- The tree outline: 200 open folders of 20 files each.

void BM_TreeRowsPaint(benchmark::State& state)
{
    // Static, so the outline is built and scanned once and every run of this benchmark reuses it.
    static bench::OpenOutline tree(200, 20);
    TreeList& list = tree.view->list();
    QAbstractItemDelegate& delegate = list.rowDelegate();
    // One image tall enough for all 40 rows; each round paints over the same pixels.
    QImage image(800, screenRows * TreeRowDelegate::rowHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        for (int row = 0; row < screenRows; ++row) {
            const QRect rect(0, row * TreeRowDelegate::rowHeight, 800, TreeRowDelegate::rowHeight);
            // Row 3 is painted selected, so the selected look is timed along with the plain one.
            delegate.paint(&painter, rowOption(list, rect, row == 3), tree.view->model().index(row));
        }
    }
    state.counters["rows"] = screenRows;
}
BENCHMARK(BM_TreeRowsPaint)->Unit(benchmark::kMicrosecond);

// --- Recommendation rows: every other row a group header.

class NoIcons final : public IconLoading {
public:
    // Returns an empty value for every read and every make, so no icon loading is timed.
    [[nodiscard]] QVariant read(const IconSource&) const override { return {}; }
    [[nodiscard]] QVariant make(const IconSource&, const QVariant&) const override { return {}; }
};

struct Recommendations {
    // The lookup finds no icon source for any name.
    IconStore icons {std::make_shared<NoIcons>(), [](const std::string&, bool) { return std::optional<IconSource>(); }};
    QStringListModel model;
    QListView view;
    std::unique_ptr<RecommendationRowDelegate> delegate;

    Recommendations()
    {
        bench::widgetApplication();
        QStringList names;
        // A thousand rows; the strings only give the model its row count, since the delegate's
        // callbacks supply each row's content.
        for (int row = 0; row < 1000; ++row) {
            names.append(QString::number(row));
        }
        model.setStringList(names);
        view.setModel(&model);
        view.resize(800, 600);
        RecommendationRowDelegate::Rows rows;
        // Even rows are group headers and odd rows instances, so a screenful of 40 rows holds 20
        // of each.
        rows.isHeader = [](int row) { return row % 2 == 0; };
        rows.header = [](int row) {
            RecommendationHeader header;
            header.ruleID = "rule" + std::to_string(row);
            header.title = QStringLiteral("Build outputs of project %1").arg(row);
            // The row number makes each header's text different.
            header.explanation = QStringLiteral("Folders a build writes its intermediate and final products to; "
                                                "the next build writes them again, so removing them only costs "
                                                "the time of that build (row %1).")
                                     .arg(row);
            header.category = FileCategory::buildArtifacts;
            header.safetyPhrase = QStringLiteral("Can be regenerated");
            header.safetyColor = NamedColor::green;
            header.countText = QStringLiteral("12 · 1.2 GB");
            header.isExpanded = true;
            return header;
        };
        rows.instance = [](int row) {
            RecommendationRow shown;
            shown.instance.path = "/home/u/projects/p" + std::to_string(row) + "/build";
            shown.instance.name = "build";
            shown.instance.isDirectory = true;
            // Every third row is reviewed and every fifth staged, so both marks appear in a
            // screenful; row 15 has both.
            shown.reviewState = row % 3 == 0 ? ReviewState::reviewed : ReviewState::notReviewed;
            shown.stagedState = row % 5 == 0 ? StagedState::staged : StagedState::notStaged;
            shown.pathText = QStringLiteral("~/projects/p%1/build").arg(row);
            shown.sizeText = QStringLiteral("120 MB");
            return shown;
        };
        delegate = std::make_unique<RecommendationRowDelegate>(std::move(rows), icons, view, 0);
    }
};

// Built on first call and shared by the paint and size-hint benchmarks, so setup is never timed.
Recommendations& recommendations()
{
    static Recommendations shared;
    return shared;
}

void BM_RecommendationRowsPaint(benchmark::State& state)
{
    Recommendations& list = recommendations();
    QImage image(800, 1200, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        int y = 0;
        for (int row = 0; row < screenRows; ++row) {
            const QModelIndex index = list.model.index(row);
            // Each row's size is asked first, as a list without uniform sizes does, and that call
            // is timed with the painting.
            const QSize size = list.delegate->sizeHint(rowOption(list.view, {}, false), index);
            // Rows stack by their own heights; `y % 1200` wraps the position back to the top of
            // the 1200-pixel image if the stack grows past its bottom.
            list.delegate->paint(&painter, rowOption(list.view, QRect(QPoint(0, y % 1200), size), row == 3), index);
            y += size.height();
        }
    }
    state.counters["rows"] = screenRows;
}
BENCHMARK(BM_RecommendationRowsPaint)->Unit(benchmark::kMicrosecond);

// The list without uniform sizes asks every row's size on each relayout.
void BM_RecommendationRowsSizeHint(benchmark::State& state)
{
    Recommendations& list = recommendations();
    const int rows = list.model.rowCount();
    for (auto _ : state) {
        int height = 0;
        // Sums all 1000 rows, not just a screenful, because a relayout asks every row.
        for (int row = 0; row < rows; ++row) {
            height += list.delegate->sizeHint(rowOption(list.view, {}, false), list.model.index(row)).height();
        }
        // Keeps the summed height from being optimized away along with the size-hint calls.
        benchmark::DoNotOptimize(height);
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_RecommendationRowsSizeHint)->Unit(benchmark::kMicrosecond);

// --- The safety capsule and the hover card.

void BM_SafetyCapsulePaint(benchmark::State& state)
{
    bench::widgetApplication();
    const CapsuleStyle style = capsuleStyles::safetyBadge(SafetyClass::regenerable);
    // The image is one capsule wide and 40 capsules tall, one capsule per row.
    const QSize size = Capsule::sizeFor(style);
    QImage image(size.width(), size.height() * screenRows, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        for (int row = 0; row < screenRows; ++row) {
            Capsule::paint(painter, QRect(QPoint(0, row * size.height()), size), style, 1.0);
        }
    }
    state.counters["capsules"] = screenRows;
}
BENCHMARK(BM_SafetyCapsulePaint)->Unit(benchmark::kMicrosecond);

void BM_HoverCardPaint(benchmark::State& state)
{
    bench::widgetApplication();
    // The card is built once outside the loop, so only its painting is timed.
    const HoverCard card({"Caches", 3'500'000, FileCategory::developerCache, SafetyClass::regenerable,
                             "/home/u/Library/Caches/com.example.builder/derived/data"},
        "/home/u");
    QImage image(400, 200, QImage::Format_ARGB32_Premultiplied);
    // The palette is fetched once so that lookup stays out of the timed loop.
    const QPalette palette = QApplication::palette();
    for (auto _ : state) {
        QPainter painter(&image);
        card.paint(painter, QPointF(20, 20), palette);
    }
}
BENCHMARK(BM_HoverCardPaint)->Unit(benchmark::kMicrosecond);

} // namespace
