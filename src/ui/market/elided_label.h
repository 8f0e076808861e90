// A plain-text label that cuts each of its lines (hard breaks kept) with "…" to the width it is
// given instead of growing the window, and keeps the whole text for its
// tooltip and for tests (`full_text`).
#pragma once

#include <QLabel>
#include <QString>

namespace qv::ui::market {

class ElidedLabel : public QLabel {
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget* parent = nullptr);
    void set_full_text(const QString& text);
    const QString& full_text() const { return full_; }
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void elide();
    QString full_;
};

}  // namespace qv::ui::market
