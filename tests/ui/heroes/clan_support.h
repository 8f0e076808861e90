// A scripted clan over the fake game for the hero window tests: the first
// heroes of the packaged hero list (so that their baked strips exist), a
// party of two, one bench hero and locked heroes with and without a gate.
#pragma once

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QBoxLayout>
#include <QScrollArea>
#include <QTimer>

#include <string>

#include "../../view/fake_sim_port.h"
#include "ui/frame/window_context.h"
#include "ui/heroes/hero_windows.h"
#include "ui/heroes/roster_window.h"
#include "ui/items/sprite_strip.h"
#include "view/assets.h"

namespace clan_test {

struct Clan {
    qv::view::testing::FakeSimPort port;
    qv::ui::StandInRecording recording;

    Clan() {
        qv::view::Assets::set_root(QV_PACKAGE_DIR);
        port.economy_rec.gold = 1000;
        port.economy_rec.party_max = 4;
        port.economy_rec.next_revive_cost = 300;
        port.classes["klinge"] = qv::sim::Json{{"name", "Swordsman"}};
        port.classes["bogen"] = qv::sim::Json{{"name", "Archer"}};
        port.classes["waechter"] = qv::sim::Json{{"name", "Guardian"}};
        port.classes["speer"] = qv::sim::Json{{"name", "Spearman"}};
        recruit("crimson_ronin", "klinge", 0, true);
        recruit("blossom_ghost", "bogen", 0, true);
        recruit("azure_knight", "waechter", 0, false);
        port.add_roster("dust_scout", "speer", 1500).favours = "teestube";
        auto& gated = port.add_roster("kaede", "bogen", 900);
        gated.gate.ok = false;
        gated.gate.kind = "league";
        gated.gate.league_name = "Silver League";
        port.add_roster("orvellin", "klinge", 1900000);
    }
    ~Clan() { qv::view::Assets::set_root({}); }

    void recruit(const std::string& id, const std::string& cls, int64_t cost, bool party) {
        auto& e = port.add_roster(id, cls, cost);
        e.unlocked = true;
        e.in_party = party;
        e.favours = "schmiede";
        qv::sim::PartySnapshot h;
        h.hero_id = id;
        h.name = id;
        h.class_id = cls;
        h.hp = 80;
        h.hp_max = 120;
        h.damage = 14;
        h.level = 3;
        if (party) {
            h.slot = int64_t(port.party_list.size());
            port.party_list.push_back(h);
        } else {
            port.bench_list.push_back(h);
        }
    }

    qv::sim::LootView& piece(const std::string& uid, const std::string& art, const std::string& held) {
        qv::sim::LootView l;
        l.index = int64_t(port.loot_list.size());
        l.uid = uid;
        l.art = art;
        l.held = held;
        l.traeger = held;
        l.name = "Common";
        l.bonus = 0.12;
        port.loot_list.push_back(l);
        return port.loot_list.back();
    }
};

// A roster window shown at a size; freed with the test.
struct OpenRoster {
    qv::ui::RosterWindow* w;
    OpenRoster(qv::view::SimPort& port, QSize size) : w(new qv::ui::RosterWindow(port)) {
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(size);
        w->show();
        QApplication::processEvents();
    }
    ~OpenRoster() { delete w; }
    qv::ui::RosterWindow* operator->() const { return w; }
    // The window itself, as the probes take it.
    operator qv::ui::RosterWindow*() const { return w; }
    template <class T>
    T* find(const QString& name) const { return w->findChild<T*>(name); }
};

}  // namespace clan_test
