// FlowLayout: items left to right, wrapping onto a new line at the width;
// its height follows the width (cards and chips of the hero and item windows).
#pragma once

#include <QLayout>
#include <QList>

namespace qv::ui {

class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr, int h_spacing = 6, int v_spacing = 6);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(items_.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

    int horizontal_spacing() const { return h_spacing_; }
    int vertical_spacing() const { return v_spacing_; }

private:
    // Lays the items out in `rect`; moves them only when `apply`. The height used.
    int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> items_;
    int h_spacing_;
    int v_spacing_;
};

}  // namespace qv::ui
