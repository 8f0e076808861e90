// The HUD's account prompt: the restart marker asks for it, it opens the
// account dialog once (marked prompted and written first), never for a
// linked account, and the opener raises the one open dialog.
#include <gtest/gtest.h>

#include "hud_support.h"
#include "services/settings_keys.h"
#include "ui/account/registration_dialog.h"
#include "hud_probe.h"

namespace {

using qv::ui::HudScriptProbe;
using qv::services::SettingsKeys;
using hud_test::HudRig;

TEST(HudAccountPrompt, OpensOnceAndNotForALinkedAccount) {
    {
        // The restart marker: the prompt opens the account dialog once the
        // HUD is built, marked prompted and written first.
        HudRig h;
        h.start({"--account-switch"});
        QCoreApplication::processEvents();
        ASSERT_NE(h.hud->registration_client(), nullptr);
        EXPECT_EQ(h.account_dialogs, 1);
        EXPECT_TRUE(h.rig.settings->get_bool(SettingsKeys::PROFILE_LAUNCHER_PROMPTED));
        EXPECT_FALSE(h.rig.settings->is_dirty());
        EXPECT_FALSE(h.hud->account_prompt_requested());
        EXPECT_FALSE(h.hud->run_account_prompt());  // once
        EXPECT_EQ(h.account_dialogs, 1);
    }
    {
        // Without an opener of its own the HUD opens the one account dialog.
        HudRig h;
        h.count_account_dialogs = false;
        h.start();
        EXPECT_TRUE(h.hud->run_account_prompt());
        auto dialogs = h.hud->findChildren<qv::ui::RegistrationDialog*>();
        ASSERT_EQ(dialogs.size(), 1);
        EXPECT_FALSE(dialogs[0]->on_profile_page());
        EXPECT_EQ(h.hud->open_account_dialog(), dialogs[0]);
        HudScriptProbe::open_registration(*h.hud);  // the settings row, with no opener set
        EXPECT_EQ(h.hud->findChildren<qv::ui::RegistrationDialog*>().size(), 1);
    }
    {
        HudRig h;
        h.start();
        h.rig.settings->set_value(SettingsKeys::PROFILE_LAUNCHER_LINKED, true);
        EXPECT_FALSE(h.hud->account_prompt_requested());
        EXPECT_FALSE(h.hud->run_account_prompt());
        EXPECT_TRUE(h.hud->findChildren<qv::ui::RegistrationDialog*>().empty());
    }
}

}  // namespace
