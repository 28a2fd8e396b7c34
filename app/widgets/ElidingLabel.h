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

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();

    QString fullText_;
    Qt::TextElideMode mode_;
};

} // namespace bytemere
