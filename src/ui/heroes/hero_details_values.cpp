// What the hero details overlay shows about its hero: the info text with
// its status line, the detailed stats, the title text, the health and XP
// bars, the choose and revive buttons and the per-action animation preview.
#include "ui/heroes/hero_details.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "ui/heroes/hero_windows.h"
#include "ui/heroes/roster_window.h"
#include "ui/items/sprite_strip.h"
#include "ui/frame/texts.h"
#include "ui/frame/tr.h"
#include "view/sim_port.h"

namespace qv::ui {

namespace {

// Raises only an ASCII lower-case first letter, so "fire" becomes "Fire"; an empty string or any
// other start comes back unchanged.
std::string capital(const std::string& s) {
    std::string out = s;
    if (!out.empty() && out[0] >= 'a' && out[0] <= 'z') out[0] = char(out[0] - 'a' + 'A');
    return out;
}

}  // namespace

// The nine parts have fixed places: 3 and 5 are empty strings and 8 holds the status, so a new
// line must not shift the others.
void HeroDetails::_details_build_info(const sim::RosterEntry& e) {
    const sim::PowerAttackInfo power = sim_.power_attack_info(e.hero_id, e.class_id);
    details::InfoText& t = _details_info_parts;
    t.parts[0] = Texts::qtr_fill("Class: %s", {roster_._klassenname(e.class_id).toStdString()});
    t.parts[1] = Texts::qtr_fill("Ability: %s", {power.name});
    t.parts[2] = qv::ui::tr(power.hint);
    t.parts[3] = QString();
    t.parts[4] = qv::ui::tr(e.flavour);
    t.parts[5] = QString();
    t.parts[6] = Texts::qtr_fill("Favours: %s", {roster_._gebaeudename(e.favours).toStdString()});
    t.parts[7] = Texts::qtr_fill("Cost: %s gold", {RosterWindow::_kurz(e.unlock_cost).toStdString()});
    t.parts[8] = details::status_line(e.in_party, e.unlocked);
    // The roster entry gives the first status; where the port also has a snapshot of the hero, his
    // slot decides, and slot 0 already counts as in the party. This has to come before text() is
    // read for the label.
    if (const auto hero = sim_.hero_details(e.hero_id)) t.renew_status(hero->slot >= 0);
    _details_info->setText(t.text());
}

// Every text starts as its version for a locked fighter, and a snapshot then overwrites them. The
// labels are written once at the end, so a locked fighter keeps no figures of the one shown before
// him.
void HeroDetails::_details_stats_refresh() {
    // 1. Defaults
    QString progress = qv::ui::tr("Progression unavailable");
    QString descriptions = qv::ui::tr("Unlock this fighter to view and explain live stats.");
    std::map<std::string, QString> values;
    std::map<std::string, QString> tips;
    const QString unavailable = qv::ui::tr("Unavailable\nUnlock this fighter to view live stats.");
    for (const char* g : {"Offense", "Defense", "Elemental", "Utility"}) values[g] = unavailable;
    if (const std::optional<sim::PartySnapshot> d = sim_.hero_details(_details_id)) {
        // Rounds halves away from zero, so 12.5 damage is handed to _kurz as 13.
        const auto r = [](double v) { return int64_t(std::llround(v)); };
        // 2.-3. Progress and lives
        progress = Texts::qtr_fill("%s · Level %d · XP %d / %d · Lives %d / %d",
                                   {std::string(d->slot >= 0 ? "Party" : "Reserve"), d->level, d->xp, d->xp_needed,
                                    d->lives, d->lives_max});
        descriptions = qv::ui::tr(
            "Damage is the current basic attack value. Attack interval is the time between basic attacks, in seconds. "
            "Ki / hit is the charge gained from one hit. Critical hit chance includes this fighter's current bonuses. "
            "Health shows current and maximum life. Element ranks are raised in Runes. Utility shows equipped "
            "engraving bonuses.");
        // 4. Offense
        values["Offense"] = QStringList{Texts::qtr_fill("Damage: %s", {RosterWindow::_kurz(r(d->damage)).toStdString()}),
                                        Texts::qtr_fill("Attack interval: %.2f s", {d->attack_speed}),
                                        Texts::qtr_fill("Ki / hit: %.2f%%", {d->ki_rate * 100.0}),
                                        details::crit_line(sim_.hero_crit_chance(_details_id))}
                                .join("\n");
        tips["Offense"] = qv::ui::tr(
            "Attack interval is the time between basic attacks. Ki / hit is the charge gained per hit.");
        // 5. Defense
        values["Defense"] = Texts::qtr_fill(
            "Health: %s / %s", {RosterWindow::_kurz(r(d->hp)).toStdString(), RosterWindow::_kurz(r(d->hp_max)).toStdString()});
        // 6. The branches in the data's order
        QStringList elemental;
        const sim::ElementTree e = sim_.elements(_details_id);
        for (const auto& [branch, b] : e.branches)
            elemental << Texts::qtr_fill("%s %d/%d", {capital(branch), b.rank, b.max});
        elemental << Texts::qtr_fill("Free points: %d", {e.points_free});
        values["Elemental"] = elemental.join("\n");
        // 7. Utility
        const sim::EngravingBonuses b = sim_.hero_engraving_bonuses(_details_id);
        values["Utility"] = Texts::qtr_fill("Party gold: +%.0f %%", {b.gold_mult * 100.0}) + "\n" +
                            Texts::qtr_fill("Hero XP: +%.0f %%", {b.xp_mult * 100.0});
    }
    _details_progress->setText(progress);
    _details_descriptions->setText(descriptions);
    // Indexing the local maps yields an empty string for a group without an entry. That clears the
    // Offense tooltip when a locked fighter follows an unlocked one.
    for (auto& [group, label] : _details_stat_groups) {
        label->setText(values[group]);
        label->setToolTip(tips[group]);
    }
}

QString HeroDetails::_title_text() const {
    const std::optional<sim::PartySnapshot> d = sim_.hero_details(_details_id);
    std::vector<details::TitleStep> steps;
    for (const auto& [level, title] : sim_.hero_titles()) steps.push_back({level, title});
    return details::title_text(sim_.economy().honor_title, d.has_value(), d ? d->level : 0, steps);
}

// Hides both bars first and shows them only after both have range, value and tooltip, so the early
// return for a locked fighter leaves them hidden.
void HeroDetails::_details_bars_refresh() {
    _details_health->hide();
    _details_xp->hide();
    const std::optional<sim::PartySnapshot> d = sim_.hero_details(_details_id);
    if (!d) return;
    // At least 1, because a QProgressBar with minimum and maximum both 0 turns into a busy
    // indicator.
    _details_health->setMaximum(int(std::max(std::llround(d->hp_max), 1LL)));
    // The maximum must be set first: the clamp reads it, and QProgressBar ignores a value outside
    // its range. With 130 of 120 health the bar gets 120 and shows full, while the tooltip keeps
    // the raw 130.
    _details_health->setValue(int(std::clamp<long long>(std::llround(d->hp), 0, _details_health->maximum())));
    _details_health->setToolTip(Texts::qtr_fill("Health: %s / %s", {QString::number(d->hp).toStdString(),
                                                                     QString::number(d->hp_max).toStdString()}));
    _details_xp->setMaximum(int(std::max<int64_t>(d->xp_needed, 1)));
    _details_xp->setValue(int(std::clamp<int64_t>(d->xp, 0, _details_xp->maximum())));
    _details_xp->setToolTip(Texts::qtr_fill("XP: %d / %d", {d->xp, d->xp_needed}));
    _details_health->show();
    _details_xp->show();
}

// Copies text, enabled state and tooltip from the button on the hero's roster card, and hides the
// choose button when there is no such card or button. The copy is taken at this moment, so the
// card has to be up to date before the call.
void HeroDetails::_details_knopf_auffrischen() {
    if (!_details_waehlen) return;
    const auto k = roster_._karten.find(_details_id);
    if (_details_id.empty() || k == roster_._karten.end() || !k->second.knopf) {
        _details_waehlen->hide();
        return;
    }
    _details_waehlen->show();
    _details_waehlen->setText(k->second.knopf->text());
    _details_waehlen->setEnabled(k->second.knopf->isEnabled());
    _details_waehlen->setToolTip(k->second.knopf->toolTip());
    roster_._update_revive_button(_details_revive, _details_id);
}

// ---- Animation preview

std::vector<QImage> HeroDetails::_bilder_bogen(const std::string& hero_id, const std::string& action) {
    const std::string key = hero_id + ":" + action;
    if (const auto it = _details_bogen_cache.find(key); it != _details_bogen_cache.end()) return it->second;
    std::vector<QImage> frames = SpriteStrip::frames(hero_id, action, SpriteStrip::DETAILS);
    // An empty result is not cached, so a strip without frames is asked for again on the next
    // call. Copying the vector is cheap, since QImage shares its pixels until one copy is changed.
    if (!frames.empty()) _details_bogen_cache.emplace(key, frames);
    return frames;
}

void HeroDetails::_details_art_waehlen(const std::string& action) {
    // An unknown action ends here with nothing changed, which also keeps the later index into
    // PREVIEW_ACTIONS valid.
    const int index = details::preview_action_index(action);
    if (index < 0) return;
    // Every action's button is renewed, not just the chosen one, because which animations exist
    // depends on the hero. This also loads the frames of each action, so the first call for a hero
    // does the most work.
    for (const auto& [a, label] : details::PREVIEW_ACTIONS) {
        QPushButton* b = _details_action_buttons[a];
        const bool has = !_bilder_bogen(_details_id, a).empty();
        b->setEnabled(has);
        b->setToolTip(has ? Texts::qtr_fill("Preview %s", {std::string(label)})
                          : Texts::qtr_fill("No %s animation available for this fighter.", {std::string(label)}));
    }
    const std::vector<QImage> frames = _bilder_bogen(_details_id, action);
    if (frames.empty()) return;
    const std::string key = _details_id + ":" + action;
    auto bright = _details_bright_cache.find(key);
    if (bright == _details_bright_cache.end()) {
        std::vector<QImage> lit;
        lit.reserve(frames.size());
        for (const QImage& f : frames) lit.push_back(SpriteStrip::bright(f));
        bright = _details_bright_cache.emplace(key, std::move(lit)).first;
    }
    _details_art = action;
    _details_frames = bright->second;
    _details_frame_index = 0;
    _details_picture->set_image(_details_frames.front());
    _details_frame_label->setText(details::frame_label(details::PREVIEW_ACTIONS[size_t(index)].second, 1,
                                                       int(_details_frames.size())));
    // Starting a QTimer that already runs restarts it, so the first frame gets a full interval.
    _details_timer->start();
}

// Steps in a circle: with 6 frames, index 5 is followed by 0 and the label goes from 6 back to 1.
// The check for an empty strip also keeps the modulo from dividing by zero.
void HeroDetails::_details_naechstes_bild() {
    if (!details_shown() || _details_frames.empty()) return;
    _details_frame_index = (_details_frame_index + 1) % int(_details_frames.size());
    _details_picture->set_image(_details_frames[size_t(_details_frame_index)]);
    // Falls back to the first action's label if _details_art isn't found, as -1 would become a
    // huge size_t index.
    const int index = std::max(0, details::preview_action_index(_details_art));
    _details_frame_label->setText(details::frame_label(details::PREVIEW_ACTIONS[size_t(index)].second,
                                                       _details_frame_index + 1, int(_details_frames.size())));
}

}  // namespace qv::ui
