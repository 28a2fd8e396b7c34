// A one-line plain-text label that drops characters (by default from its middle) when it is too
// narrow, instead of growing the layout around it.
#pragma once

#include <QLabel>

namespace bytemere {

class ElidingLabel : public QLabel {
    Q_OBJECT

public:
    explicit ElidingLabel(QWidget* parent = nullptr, Qt::TextElideMode mode = Qt::ElideMiddle);

    void setFullText(const QString& text);
    [[nodiscard]] const QString& fullText() const { return fullText_; }

    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] QSize sizeHint() const override;

    // At most `limit` characters of `text` for a label that elides in `mode`: the ends it would keep,
    // joined by "…". Measuring and eliding lay out the whole text, which for a path thousands of
    // folders deep takes longer than a frame; no screen shows more characters than this keeps.
    [[nodiscard]] static QString bounded(const QString& text, Qt::TextElideMode mode, qsizetype limit = 2048);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();

    QString fullText_;
    QString shownText_;
    Qt::TextElideMode mode_;
};

} // namespace bytemere
