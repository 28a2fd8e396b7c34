#include "app/recommendations/RecognizerSettingsView.h"

#include "app/model/app/AppModel.h"
#include "app/model/common/CategoryPalette.h"
#include "app/model/common/PlainText.h"
#include "app/model/recommendations/RecognizerSettingsRows.h"
#include "app/model/session/ScanSessionModel.h"
#include "app/platform/PaletteColors.h"
#include "app/platform/SymbolIcon.h"
#include "app/recommendations/CreateRecognizerSheet.h"
#include "app/recommendations/RecognizerDetailView.h"
#include "app/recommendations/ToggleSwitch.h"
#include "app/widgets/AccessibilityMute.h"
#include "app/widgets/Divider.h"
#include "app/widgets/ElidingLabel.h"
#include "app/widgets/FocusRing.h"
#include "app/widgets/RowAccessibility.h"
#include "app/widgets/Typography.h"
#include "core/platform/PlatformTexts.h"

#include <QAbstractButton>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QToolButton>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace bytemere {

namespace {

constexpr int symbolSize = 16;

// Room inside a row around its content, which the focus ring takes.
constexpr int rowInset = 5;

// The clickable content of a row: draws only a faint background under the pointer, and the ring while it
// holds the keyboard. Return opens it, as Space and a click do.
class RowButton final : public QAbstractButton {
public:
    explicit RowButton(QWidget* parent)
        : QAbstractButton(parent)
    {
        setAttribute(Qt::WA_Hover);
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        showFocusRing(*this);
    }

    [[nodiscard]] QSize sizeHint() const override { return layout() != nullptr ? layout()->sizeHint() : QSize(); }
    [[nodiscard]] QSize minimumSizeHint() const override
    {
        return layout() != nullptr ? layout()->minimumSize() : QSize();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (underMouse()) {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(typography::foreground(Emphasis::quinary, palette()));
            painter.drawRoundedRect(QRectF(rect()), 5, 5);
        }
    }
};

QLabel* sectionHeader(const QString& text, QWidget* parent)
{
    QLabel* label = typography::plainLabel(text, TextStyle::subheadline, Emphasis::secondary, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    // In line with the rows' content, inside the room of their rings.
    label->setContentsMargins(rowInset, 10, 0, 4);
    return label;
}

// A switched-off built-in row is drawn at half opacity.
void setDimmed(QWidget* row, bool dimmed)
{
    if (!dimmed) {
        row->setGraphicsEffect(nullptr);
    } else if (row->graphicsEffect() == nullptr) {
        auto* effect = new QGraphicsOpacityEffect(row);
        effect->setOpacity(0.5);
        row->setGraphicsEffect(effect);
    }
}

// Shows `row`'s matched size and switch on `rowWidget`, made for the same rule.
void updateRow(QWidget& rowWidget, const RecognizerSettingsRow& row)
{
    if (auto* size = rowWidget.findChild<QLabel*>(QStringLiteral("size"))) {
        const QString text = matchedSizeText(row.matchedBytes);
        if (size->text() != text) {
            // Once a second while a scan runs: read when the row is, not told.
            const AccessibilityMute mute;
            size->setText(text);
            size->setVisible(!text.isEmpty());
        }
    }
    if (auto* toggle = rowWidget.findChild<ToggleSwitch*>(QStringLiteral("switch"))) {
        if (toggle->isChecked() != row.isEnabled) {
            const QSignalBlocker blocker(toggle);
            toggle->setChecked(row.isEnabled);
        }
        setDimmed(&rowWidget, !row.isEnabled);
    }
}

} // namespace

RecognizerSettingsView::RecognizerSettingsView(AppModel& app, RecognizerDetailOpener openDetail, QWidget* parent)
    : QWidget(parent)
    , app_(app)
    , openDetail_(openDetail ? std::move(openDetail) : [&app](QWidget* parent, const HeuristicRule& rule) {
        openRecognizerDetailSheet(parent, app, rule);
    })
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Not a stop of Tab: the rows and their switches are, and the list scrolls to them.
    scroll_->setFocusPolicy(Qt::NoFocus);
    keepFocusInView(*scroll_);
    auto* list = new QWidget(scroll_);
    tellFocusAsListRows(*list);
    listLayout_ = new QVBoxLayout(list);
    listLayout_->setContentsMargins(16, 4, 16, 10);
    listLayout_->setSpacing(2);
    listLayout_->addStretch(1);
    scroll_->setWidget(list);
    layout->addWidget(scroll_, 1);
    layout->addWidget(divider(this, DividerLine::mid));

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(10, 10, 10, 10);
    add_ = new QPushButton(symbolIcon(QStringLiteral("plus")), QStringLiteral("Add Recognizer…"), this);
    add_->setObjectName(QStringLiteral("addRecognizer"));
    add_->setAutoDefault(false);
    connect(add_, &QPushButton::clicked, this, &RecognizerSettingsView::addRecognizer);
    bar->addWidget(add_);
    bar->addStretch(1);
    bar->addWidget(typography::plainLabel(
        QStringLiteral("Changes apply to the next scan."), TextStyle::caption, Emphasis::secondary, this));
    layout->addLayout(bar);

    rows_ = std::make_unique<ControlListRows>(*list, *listLayout_, add_, [this] { return add_; });
    connect(&app_, &AppModel::userRecognizersChanged, this, &RecognizerSettingsView::follow);
    connect(&app_.session(), &ScanSessionModel::instancesVersionChanged, this, &RecognizerSettingsView::follow);
    follow();
}

void RecognizerSettingsView::addRecognizer()
{
    auto saved = std::make_shared<std::string>();
    CreateRecognizerSheet* sheet = openCreateRecognizerSheet(this, app_, std::nullopt, std::nullopt,
        FileCategory::other, [saved](const HeuristicRule& rule) { *saved = rule.id; });
    connect(sheet, &QDialog::finished, this, [this, saved] { landAfterSheet(*saved); });
}

void RecognizerSettingsView::landAfterSheet(const std::string& savedID)
{
    // The keyboard lands on the recognizer just saved, else back on "Add Recognizer…"; the window takes the
    // keyboard back from the sheet, and a screen reader hears where it is.
    QWidget* landing = add_;
    for (const auto& [key, row] : shownRows_) {
        if (row.isUserRule && row.rule.id == savedID) {
            if (QWidget* content = rows_->row(key)->findChild<QAbstractButton*>(QStringLiteral("content"))) {
                landing = content;
            }
        }
    }
    landing->setFocus(Qt::OtherFocusReason);
}

void RecognizerSettingsView::setVisible(bool visible)
{
    showOrHideToldOnce(*this, [this, visible] { QWidget::setVisible(visible); });
}

void RecognizerSettingsView::follow()
{
    ScanSessionModel& session = app_.session();
    const RecognizerSettingsSections sections = recognizerSettingsSections(
        app_.userRecognizers(), app_.builtInRules(),
        [&session](const std::string& id) { return session.instancesForRule(id); }, app_.paths().home);
    std::vector<ControlListRows::Row> rows;
    std::map<std::string, RecognizerSettingsRow> shown;
    const auto addSection = [this, &rows, &shown](const std::string& section, const QString& title,
                                const std::vector<RecognizerSettingsRow>& sectionRows) {
        rows.push_back(
            {"title:" + section, {}, false, [title](QWidget* parent) { return sectionHeader(title, parent); }});
        for (const RecognizerSettingsRow& row : sectionRows) {
            // A file may hold one id twice: each row keeps a key of its own.
            std::string key = section + ":" + row.rule.id;
            for (int rank = 1; shown.contains(key); ++rank) {
                key = section + ":" + row.rule.id + "#" + std::to_string(rank);
            }
            const auto before = shownRows_.find(key);
            rows.push_back({key, section, before != shownRows_.end() && before->second.rule != row.rule,
                [this, row](QWidget* parent) { return makeRow(row, parent); }});
            shown.emplace(key, row);
        }
    };
    if (!sections.user.empty()) {
        addSection("user", QStringLiteral("Your Recognizers"), sections.user);
    }
    addSection("builtIn", QStringLiteral("Built-in"), sections.builtIn);
    if (!sections.otherSystems.empty()) {
        addSection("other", QString::fromUtf8(platform::texts::otherSystemsRecognizers), sections.otherSystems);
    }
    rows_->show(rows);
    // The rows that stayed show their matched size and switch as they are now.
    for (const auto& [key, row] : shown) {
        const auto before = shownRows_.find(key);
        if (before != shownRows_.end() && before->second.rule == row.rule && before->second != row) {
            updateRow(*rows_->row(key), row);
        }
    }
    shownRows_ = std::move(shown);
}

QWidget* RecognizerSettingsView::makeRow(const RecognizerSettingsRow& row, QWidget* parent)
{
    auto* rowWidget = new QWidget(parent);
    rowWidget->setObjectName(QString::fromStdString(row.rule.id));
    auto* rowLayout = new QHBoxLayout(rowWidget);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(10);
    rowLayout->addWidget(makeRowContent(row, rowWidget), 1);
    if (row.isUserRule) {
        rowLayout->addWidget(makeDeleteButton(row.rule.id, rowWidget));
    } else {
        rowLayout->addWidget(makeSwitch(row, rowWidget));
        setDimmed(rowWidget, !row.isEnabled);
    }
    return rowWidget;
}

QWidget* RecognizerSettingsView::makeRowContent(const RecognizerSettingsRow& row, QWidget* rowWidget)
{
    auto* content = new RowButton(rowWidget);
    content->setObjectName(QStringLiteral("content"));
    // Said as the row shows it: the title, then the explanation, which tells rules of one title apart.
    content->setAccessibleName(plainText::fromBytes(row.rule.title));
    content->setAccessibleDescription(plainText::fromBytes(row.rule.explanation));
    auto* contentLayout = new QHBoxLayout(content);
    contentLayout->setContentsMargins(rowInset, 4, rowInset, 4);
    contentLayout->setSpacing(10);

    auto* symbol = new QLabel(content);
    symbol->setFixedWidth(20);
    symbol->setAlignment(Qt::AlignCenter);
    symbol->setPixmap(symbolPixmap(categorySymbol(row.rule.category), symbolSize,
        toQColor(categoryColor(row.rule.category)), devicePixelRatioF()));
    contentLayout->addWidget(symbol);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(
        typography::plainLabel(plainText::fromBytes(row.rule.title), TextStyle::callout, Emphasis::primary, content));
    auto* explanation = new ElidingLabel(content, Qt::ElideRight);
    explanation->setFont(typography::font(TextStyle::caption));
    typography::setForeground(explanation, typography::foreground(Emphasis::secondary, palette()));
    explanation->setFullText(plainText::fromBytes(row.rule.explanation));
    texts->addWidget(explanation);
    contentLayout->addLayout(texts, 1);
    contentLayout->addSpacing(8);

    QLabel* size
        = typography::plainLabel(matchedSizeText(row.matchedBytes), TextStyle::caption, Emphasis::secondary, content);
    // The desktop's interface fonts draw their digits at one width already.
    size->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    size->setObjectName(QStringLiteral("size"));
    size->setVisible(!size->text().isEmpty());
    contentLayout->addWidget(size);

    const HeuristicRule rule = row.rule;
    connect(content, &QAbstractButton::clicked, this, [this, rule] {
        if (openDetail_) {
            openDetail_(this, rule);
        }
    });
    return content;
}

QWidget* RecognizerSettingsView::makeDeleteButton(const std::string& id, QWidget* rowWidget)
{
    auto* remove = new QToolButton(rowWidget);
    remove->setObjectName(QStringLiteral("delete"));
    remove->setAutoRaise(true);
    remove->setIcon(symbolIcon(QStringLiteral("trash")));
    remove->setToolTip(QStringLiteral("Delete this recognizer"));
    // Queued: the row, and this button, go when the save publishes the new file.
    connect(remove, &QToolButton::clicked, this, [this, id] {
        QMetaObject::invokeMethod(
            this, [this, id] { app_.deleteUserRecognizer(id); }, Qt::QueuedConnection);
    });
    return remove;
}

QWidget* RecognizerSettingsView::makeSwitch(const RecognizerSettingsRow& row, QWidget* rowWidget)
{
    const std::string id = row.rule.id;
    auto* toggle = new ToggleSwitch(ToggleSwitch::Size::mini, rowWidget);
    toggle->setObjectName(QStringLiteral("switch"));
    // Named for what it does; the row it stands in says whose it is, so the name is not said twice.
    toggle->setAccessibleName(QStringLiteral("Enabled"));
    toggle->setAccessibleDescription(plainText::fromBytes(row.rule.title));
    toggle->setChecked(row.isEnabled);
    // The change is kept even when its save fails (the user is told by a notice), so the switch
    // always shows the model's state.
    connect(toggle, &QAbstractButton::toggled, this, [this, id](bool on) {
        QMetaObject::invokeMethod(
            this, [this, id, on] { app_.setRecognizerDisabled(id, on); }, Qt::QueuedConnection);
    });
    return toggle;
}

} // namespace bytemere
