/*
 * Builds one widget tree: a header, a stacked preview area with folder, text, loading and
 * unavailable pages, and an action bar. render() then redraws that tree from state_. setItem() and
 * reload() reset state_ to the scanned facts and call startLoad(), which either settles at once or
 * asks the PeekLoader; apply() stores the loaded facts and renders again. What is shown comes only
 * from the peek presentation functions of state_, and the button handlers read state_ when
 * clicked.
 */
#include "app/browse/PeekView.h"

#include "app/browse/FolderPeekView.h"
#include "app/browse/PeekLoader.h"
#include "app/browse/PeekWidgets.h"
#include "app/model/common/PlainText.h"
#include "app/platform/SymbolIcon.h"
#include "app/widgets/Divider.h"
#include "app/widgets/Typography.h"
#include "app/widgets/WrappingText.h"
#include "core/platform/PlatformTexts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace bytemere {

namespace {

constexpr int iconSize = 48;
// The fallback symbol is drawn smaller than the icon label, which centres it.
constexpr int symbolSize = 36;

} // namespace

PeekView::PeekView(PeekServices services, QWidget* parent)
    : QWidget(parent)
    , services_(std::move(services))
{
    setMinimumSize(minimumContentSize);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    column->addLayout(buildHeader());
    column->addWidget(divider(this));

    auto* areaHost = new QWidget(this);
    area_ = new QStackedLayout(areaHost);
    folder_ = new FolderPeekView(areaHost);
    area_->addWidget(folder_);

    area_->addWidget(buildTextPage(areaHost));

    loadingPage_ = new QWidget(areaHost);
    auto* loadingColumn = new QVBoxLayout(loadingPage_);
    auto* progress = new QProgressBar(loadingPage_);
    // A range of 0 to 0 makes the QProgressBar show a busy indicator instead of a percentage.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setMaximumWidth(160);
    loadingColumn->addStretch(1);
    loadingColumn->addWidget(progress, 0, Qt::AlignCenter);
    loadingColumn->addStretch(1);
    area_->addWidget(loadingPage_);

    // The unavailable page starts with an empty title; render() sets its title and symbol for each
    // case.
    unavailablePage_ = peekUnavailableWidget(QString(), QStringLiteral("eye.slash"), areaHost);
    area_->addWidget(unavailablePage_);
    column->addWidget(areaHost, 1);
    column->addWidget(divider(this));

    column->addLayout(buildActions());

    // Handlers read state_ when clicked, so they act on the item shown now; an unset service is
    // skipped.
    connect(reveal_, &QPushButton::clicked, this, [this] {
        if (services_.reveal) {
            services_.reveal(state_.item.path);
        }
    });
    connect(tryPreview_, &QPushButton::clicked, this, [this] {
        if (services_.tryPreview) {
            services_.tryPreview(state_.item);
        }
    });
    connect(open_, &QPushButton::clicked, this, [this] {
        // Open With needs both the service and an opener in the loaded facts.
        if (services_.openWith && state_.facts.opener) {
            services_.openWith(state_.item.path, *state_.facts.opener);
        }
    });
}

QHBoxLayout* PeekView::buildHeader()
{
    auto* header = new QHBoxLayout;
    header->setContentsMargins(14, 14, 14, 14);
    header->setSpacing(12);
    header->setAlignment(Qt::AlignTop);
    icon_ = new QLabel(this);
    icon_->setFixedSize(iconSize, iconSize);
    icon_->setAlignment(Qt::AlignCenter);
    header->addWidget(icon_, 0, Qt::AlignTop);
    auto* info = new QVBoxLayout;
    info->setSpacing(6);
    name_ = new WrappingText(QString(), TextStyle::headline, Emphasis::primary, this);
    name_->setObjectName(QStringLiteral("peekName"));
    name_->setMaximumLines(2);
    info->addWidget(name_);
    rows_ = new QGridLayout;
    rows_->setHorizontalSpacing(10);
    rows_->setVerticalSpacing(3);
    rows_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    info->addLayout(rows_);
    message_ = peekCaptionLabel(QString(), this);
    message_->setObjectName(QStringLiteral("peekMessage"));
    message_->setContentsMargins(0, 0, 0, 0);
    info->addWidget(message_);
    header->addLayout(info, 1);
    return header;
}

QWidget* PeekView::buildTextPage(QWidget* areaHost)
{
    textPage_ = new QWidget(areaHost);
    auto* textColumn = new QVBoxLayout(textPage_);
    textColumn->setContentsMargins(0, 0, 0, 0);
    textColumn->setSpacing(0);
    caption_ = peekCaptionLabel(QString(), textPage_);
    caption_->setObjectName(QStringLiteral("peekCaption"));
    textColumn->addWidget(caption_);
    captionDivider_ = divider(textPage_);
    textColumn->addWidget(captionDivider_);
    text_ = new QPlainTextEdit(textPage_);
    text_->setObjectName(QStringLiteral("peekText"));
    text_->setReadOnly(true);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // With no wrapping, each line of the text or dump stays one row.
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setFrameShape(QFrame::NoFrame);
    text_->setFont(typography::monospaced(TextStyle::subheadline));
    text_->document()->setDocumentMargin(14);
    textColumn->addWidget(text_, 1);
    return textPage_;
}

QHBoxLayout* PeekView::buildActions()
{
    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(10, 10, 10, 10);
    reveal_ = new QPushButton(plainText::fromBytes(platform::texts::revealInFileManager), this);
    reveal_->setObjectName(QStringLiteral("peekReveal"));
    tryPreview_ = new QPushButton(plainText::fromBytes(platform::texts::tryPreview), this);
    tryPreview_->setObjectName(QStringLiteral("peekTryPreview"));
    tryPreview_->setToolTip(plainText::fromBytes(platform::texts::tryPreviewHelp));
    open_ = new QPushButton(this);
    open_->setObjectName(QStringLiteral("peekOpen"));
    for (QPushButton* button : {reveal_, tryPreview_, open_}) {
        // The panel never takes the keyboard from the main window.
        button->setFocusPolicy(Qt::NoFocus);
    }
    actions->addWidget(reveal_);
    actions->addWidget(tryPreview_);
    actions->addStretch(1);
    actions->addWidget(open_);
    return actions;
}

void PeekView::setItem(const PeekItem& item)
{
    // The same item again does nothing. The first call always loads, even for an item equal to the
    // default-constructed one.
    if (hasItem_ && item == state_.item) {
        return;
    }
    hasItem_ = true;
    // The state starts from the scanned facts, with loaded false, until the loader answers.
    state_ = PeekState {item, services_.demonstrationMode, scannedPeekFacts(item), false};
    // The folder source captures the item by value and asks services_ each time it is called.
    folder_->setSource([this, item] {
        return services_.folderEntries ? services_.folderEntries(item) : std::vector<FolderPeekEntry> {};
    });
    startLoad();
}

void PeekView::reload()
{
    if (hasItem_) {
        // Reload keeps the item but rebuilds its state and starts a fresh load.
        state_ = PeekState {state_.item, services_.demonstrationMode, scannedPeekFacts(state_.item), false};
        startLoad();
    }
}

void PeekView::refreshFolder()
{
    // Only a directory item refreshes the folder page.
    if (state_.item.isDirectory) {
        folder_->refresh();
    }
}

QString PeekView::previewText() const
{
    return text_->toPlainText();
}

QString PeekView::unavailableTitle() const
{
    // The title label is looked up by the object name given to it when the placeholder was built.
    return unavailablePage_->findChild<QLabel*>(QStringLiteral("peekUnavailableTitle"))->text();
}

void PeekView::startLoad()
{
    // Each load takes a new number. For example, setItem(A) takes 1 and setItem(B) takes 2, so A's
    // late answer carrying 1 is dropped.
    const std::uint64_t generation = ++generation_;
    // Demonstration data and items without a path on this computer settle at once; the rest (even a
    // folder, for its icon, kind and presence) go to the loader.
    if (services_.demonstrationMode || services_.loader == nullptr) {
        state_.loaded = true;
        render();
        emit loaded();
        return;
    }
    // The unloaded state is rendered first, so the view changes at once while the read runs.
    render();
    // Passing this as the receiver drops the answer if the view is destroyed first.
    services_.loader->load(state_.item, this, [this, generation, item = state_.item](PeekFacts facts) {
        // A slow read for an item no longer shown must never put its bytes under another name.
        if (generation != generation_ || item != state_.item) {
            return;
        }
        apply(std::move(facts));
    });
}

void PeekView::apply(PeekFacts facts)
{
    state_.facts = std::move(facts);
    state_.loaded = true;
    render();
    emit loaded();
}

void PeekView::render()
{
    const PeekItem& item = state_.item;
    QIcon icon;
    // The first theme name that resolves to an icon wins.
    for (const QString& name : peekIconNames(state_)) {
        icon = QIcon::fromTheme(name);
        if (!icon.isNull()) {
            break;
        }
    }
    // When no theme icon resolves, a folder or document symbol is drawn in the highlight colour.
    if (icon.isNull()) {
        icon_->setPixmap(symbolPixmap(item.isDirectory ? QStringLiteral("folder.fill") : QStringLiteral("doc.fill"),
            symbolSize, palette().color(QPalette::Highlight), devicePixelRatioF()));
    } else {
        icon_->setPixmap(icon.pixmap(iconSize, iconSize));
    }
    name_->setText(plainText::shownName(item.name));

    // takeAt(0) runs until it returns null, deleting each old fact's widget and layout item before
    // new rows are added.
    while (QLayoutItem* child = rows_->takeAt(0)) {
        delete child->widget();
        delete child;
    }
    int row = 0;
    for (const PeekRow& fact : peekRows(state_)) {
        QLabel* label = typography::plainLabel(fact.label, TextStyle::callout, Emphasis::secondary, this);
        QLabel* value = typography::plainLabel(fact.value, TextStyle::callout, Emphasis::primary, this);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        rows_->addWidget(label, row, 0);
        rows_->addWidget(value, row, 1);
        ++row;
    }

    // The message line shows only when there is a reason to give.
    const auto message = peekUnavailableMessage(state_);
    message_->setText(message.value_or(QString()));
    message_->setVisible(message.has_value());

    const PeekArea area = peekArea(state_);
    switch (area) {
    case PeekArea::folder:
        folder_->refresh();
        area_->setCurrentWidget(folder_);
        break;
    case PeekArea::text:
    case PeekArea::binary: {
        // The text and binary pages share one page: a caption, shown with its divider only when
        // present, over the content.
        const auto caption = peekCaption(*state_.facts.peek);
        caption_->setText(caption.value_or(QString()));
        caption_->setVisible(caption.has_value());
        captionDivider_->setVisible(caption.has_value());
        text_->setPlainText(plainText::fromBytes(state_.facts.peek->content));
        area_->setCurrentWidget(textPage_);
        break;
    }
    case PeekArea::loading: area_->setCurrentWidget(loadingPage_); break;
    case PeekArea::emptyFile:
    case PeekArea::cannotRead:
    case PeekArea::nothingToShow: {
        // All three placeholder cases use the same page with a different title and symbol.
        const auto content = peekUnavailableContent(area);
        setPeekUnavailable(unavailablePage_, content->title, QString::fromLatin1(content->symbol));
        area_->setCurrentWidget(unavailablePage_);
        break;
    }
    }
    // Leaving the text page clears the text, so previewText() returns no stale content.
    if (area != PeekArea::text && area != PeekArea::binary) {
        text_->clear();
    }

    // Button visibility is recomputed each render, and Open With takes its label from the chosen
    // application.
    const PeekButtons buttons = peekButtons(state_, services_.systemPreviewAvailable);
    reveal_->setVisible(buttons.reveal);
    tryPreview_->setVisible(buttons.tryPreview);
    open_->setVisible(buttons.openWith.has_value());
    open_->setText(buttons.openWith.value_or(QString()));
}

} // namespace bytemere
