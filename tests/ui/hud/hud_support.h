// A HUD over a scripted game in a real main window with the real window
// service, settings and save service over a temporary folder.
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <functional>
#include <memory>

#include "../../desktop/desktop_support.h"
#include "hud_fake_port.h"
#include "services/settings_keys.h"
#include "ui/hud/hud_script.h"
#include "ui/hud/update_client.h"

namespace hud_test {

struct HudRig {
    desktop_test::Rig rig;
    HudPort port;
    qv::ui::UpdateClient update;
    qv::ui::MarketClient market;
    qv::ui::StripShare strip;
    QWidget* arena = nullptr;
    std::vector<std::string> user_args;
    std::vector<double> pings;
    std::vector<std::string> sounds;
    std::vector<QString> opened;
    int64_t now = 1000;
    int ceremonies = 0;
    int account_dialogs = 0;
    bool count_account_dialogs = true;  // false: the HUD opens its own account dialog
    qv::ui::MarketClient* live_market = nullptr;  // a working market client in place of `market`
    std::function<void(qv::ui::HudScript::Deps&)> adjust;  // last changes to the HUD's services
    qv::ui::HudScript* hud = nullptr;

    void start(std::vector<std::string> args = {}) {
        user_args = std::move(args);
        rig.start();
        rig.main->resize(480, 220);
        update.set_opener([this](const QString& url) { opened.push_back(url); });
        build();
    }

    void build() {
        arena = new QWidget(rig.main.get());
        arena->setObjectName("ArenaView");
        arena->setGeometry(rig.main->rect());
        qv::ui::HudScript::Deps d{port, *rig.settings};
        d.save = rig.save.get();
        d.wm = rig.wm;
        d.audio = rig.audio.get();
        d.update = &update;
        d.market = live_market ? live_market : &market;
        d.user_args = user_args;
        d.command_line = user_args;
        d.now_ms = [this] { return now; };
        d.read_strip = [this] { return strip; };
        d.write_strip = [this](const qv::ui::StripShare& s) { strip = s; };
        d.ping = [this](double g) { pings.push_back(g); };
        d.play = [this](const std::string& k, double) { sounds.push_back(k); };
        d.clan_ceremony = [this] { ++ceremonies; };
        if (count_account_dialogs) d.open_account = [this] { ++account_dialogs; };
        d.user_dir = rig.dir.path();
        d.pictures_dir = rig.dir.path() / "Pictures";
        d.arena = arena;
        if (adjust) adjust(d);
        hud = new qv::ui::HudScript(std::move(d), rig.main.get());
        hud->show();
        // The header's System button reaches this HUD, as the start-up wires it.
        qv::ui::WindowContext context = qv::ui::WindowContext::get();
        context.open_settings = [guard = QPointer<qv::ui::HudScript>(hud)] {
            if (guard) guard->_open_settings_at_button();
        };
        qv::ui::WindowContext::set(std::move(context));
    }

    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& t : hud->_toasts) out.push_back(t.name);
        for (const auto& t : hud->toast_queue()._toast_queue) out.push_back(t.name);
        return out;
    }
    bool has_toast(const std::string& name) const {
        const auto n = names();
        return std::find(n.begin(), n.end(), name) != n.end();
    }
    void notifications(bool on) {
        rig.settings->set_value(qv::services::SettingsKeys::UI_NOTIFICATIONS, on);
    }
};

inline void mouse(QWidget* w, QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons held) {
    const QPointF global = w->mapToGlobal(QPointF(local));
    QMouseEvent e(type, QPointF(local), QPointF(local), global, button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// The same at a fixed screen position (the window may move under the mouse).
inline void mouse_at(QWidget* w, QEvent::Type type, QPoint global, Qt::MouseButton button, Qt::MouseButtons held) {
    const QPointF local = w->mapFromGlobal(QPointF(global));
    QMouseEvent e(type, local, local, QPointF(global), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

}  // namespace hud_test
