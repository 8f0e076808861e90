// WardrobeWindow ("cosmetics_window", "Cosmetics"): every look of the
// cosmetics catalogue as a card with a preview, its name, how it is
// obtained, whether it is active or locked, and a "Use" button. The
// catalogue, the unlock rules and the choices belong to Cosmetics; the
// wardrobe shows them for one hero and passes the player's choice on. A
// once-a-second poll rebuilds when a play-time or level look's remaining
// count changed, so such looks unlock in the open window by themselves.
#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

#include <string>
#include <string_view>
#include <vector>

#include "services/cosmetics.h"

class QScrollArea;
class QTimer;
class QVBoxLayout;

namespace qv::ui {

class WardrobeWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* KIND = "cosmetics_window";
    static constexpr int POLL_MS = 1000;
    static constexpr int COLUMNS = 4;
    static constexpr int PREVIEW_H = 78;
    static constexpr QSize CARD_MIN{132, 184};
    // The base ability colour whose hue the colour looks shift.
    static constexpr QRgb ABILITY_BASE = 0xf2b94b;

    struct Section {
        std::string_view key;
        const char* heading;
    };
    static const std::vector<Section>& sections();

    explicit WardrobeWindow(std::string hero_id, QWidget* parent = nullptr);

    // The one wardrobe: the open one pointed at the hero and rebuilt, else a
    // new one for the hero placed by the cascade (980 x 820, slot 6).
    static WardrobeWindow* oeffnen(QWidget* parent, const std::string& hero_id);

    // Rebuilds all sections, keeping the keyboard focus on the same card.
    void refresh();

    // ---- texts
    static QString display_name(const services::CosmeticsEntry& e);
    static QString acquisition_text(const services::CosmeticsEntry& e);
    // "<section>/<id>".
    static QString card_key(std::string_view section, const std::string& id);

    // ---- previews
    // The ability colour with its hue moved by `hue_shift` (wrapped into 0..1).
    static QColor ability_colour(double hue_shift);
    // The preview picture of an entry at w x h (a colour block when it has no picture).
    static QImage preview(std::string_view section, const services::CosmeticsEntry& e, const std::string& hero_id,
                          int w, int h);

    // The entries of a section as shown for the hero (skins of other heroes left out).
    std::vector<services::CosmeticsEntry> shown_entries(std::string_view section) const;
    // The unlock signature: "id:left" of every play-time and level entry, joined by "|".
    std::string signature() const;
    // The poll: rebuilds when the signature changed.
    void poll();

    const std::string& hero_id() const { return _hero_id; }

    std::string _hero_id;
    std::string _signature;
    QScrollArea* _scroll = nullptr;
    QWidget* _content = nullptr;
    QVBoxLayout* _sections_layout = nullptr;
    QTimer* _poll = nullptr;
    int _rebuilds = 0;

protected:
    void changeEvent(QEvent* event) override;

private:
    bool built_ = false;
    void _build();
    QWidget* _card(std::string_view section, const services::CosmeticsEntry& e);
};

}  // namespace qv::ui
