// The one application style behind MenuStyle: it draws the theme of the
// nearest window apply_to marked (lacquer buttons, boxed text fields and
// drop-downs, the focus frame, the tooltip panel) and leaves every other
// control to the toolkit's own style.
#pragma once

#include <QProxyStyle>

namespace qv::ui {

struct Theme;

class MenuStyleProxy : public QProxyStyle {
    Q_OBJECT

public:
    explicit MenuStyleProxy(QStyle* base);

    // Installs the proxy on the application once; later calls do nothing.
    static void ensure_installed();
    static bool installed();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;
    void polish(QWidget* widget) override;
    using QProxyStyle::polish;
};

}  // namespace qv::ui
